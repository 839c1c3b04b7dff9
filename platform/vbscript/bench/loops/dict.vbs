Set d = CreateObject("Scripting.Dictionary")
Dim keys(999)
For i = 0 To 999: keys(i) = "key" & i: d.Add keys(i), i: Next
n = 0
For i = 1 To 2000000
  k = keys(i Mod 1000)
  If d.Exists(k) Then n = n + d(k)
Next
WScript.Echo n
