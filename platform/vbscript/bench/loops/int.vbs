n = 0
For i = 1 To 10000000
  n = (n + i * 3) Mod 1000003
Next
WScript.Echo n
