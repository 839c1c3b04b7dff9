Function Add(a, b)
  Add = a + b
End Function
n = 0
For i = 1 To 10000000
  n = Add(n, 1)
Next
WScript.Echo n
