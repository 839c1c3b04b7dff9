' Caller ids as keys, far apart (5551000 + i * 37): counted up where they are there (half the look-ups miss), some removed and added again each round.
Dim d, i, k, r, s, miss
Set d = CreateObject("Scripting.Dictionary")
For i = 0 To 19999
  d.Add 5551000 + i * 74, i
Next
s = 0
miss = 0
For r = 1 To 40
  For i = 0 To 39999
    k = 5551000 + ((i * 7919 + r) Mod 40000) * 37
    If d.Exists(k) Then
      d(k) = d(k) + 1
      s = s + d(k) Mod 1000
    Else
      miss = miss + 1
    End If
  Next
  For i = 0 To 199
    k = 5551000 + ((r * 131 + i * 17) Mod 20000) * 74
    If d.Exists(k) Then d.Remove k
    d.Add k, r
  Next
Next
WScript.Echo d.Count, s, miss, d(5551000), d(5551074)
