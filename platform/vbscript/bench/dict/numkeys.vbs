' Numbers as keys: added, looked up by Exists and read by d(k) and
' d.Item(k), counted up by d(k) = d(k) + 1.
Dim d, i, k, s
Set d = CreateObject("Scripting.Dictionary")
For i = 0 To 9999
  d.Add i, i * 2
Next
s = 0
For i = 1 To 1000000
  k = i Mod 10000
  If d.Exists(k) Then s = s + d(k)
Next
For i = 1 To 300000
  k = (i * 13) Mod 10000
  d(k) = d(k) + 1
  s = s + d.Item(k)
Next
WScript.Echo d.Count, s, d(0), d(9999)
