' Text keys built at run time ("ext" & n): looked up and counted up, new ones added, then gone over by their keys and their items, with the count, each round.
Dim d, i, k, v, r, s, lens, found
Set d = CreateObject("Scripting.Dictionary")
For i = 1 To 3000
  d.Add "ext" & (1000 + i), i
Next
s = 0
lens = 0
found = 0
For r = 1 To 140
  For i = 1 To 3000
    k = "ext" & (1000 + (i * 7 + r * 13) Mod 4000)
    If d.Exists(k) Then
      d(k) = d(k) + r
      found = found + 1
    Else
      d.Add k, r
    End If
  Next
  For Each k In d.Keys
    lens = lens + Len(k)
  Next
  For Each v In d.Items
    s = s + v Mod 97
  Next
  s = s + d.Count * 2
Next
WScript.Echo d.Count, s, lens, found, d("ext1001"), d("ext4999")
