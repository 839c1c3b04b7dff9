Function AddOne(a)
  Dim t
  t = a + 1
  AddOne = t
End Function
n = 0
For i = 1 To 5000000
  n = AddOne(n)
Next
WScript.Echo n
