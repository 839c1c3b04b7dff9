Class Counter
  Private total
  Private Sub Class_Initialize: total = 0: End Sub
  Public Property Get Value: Value = total: End Property
  Public Property Let Value(v): total = v: End Property
  Public Sub Add(n): total = total + n: End Sub
End Class
Set c = New Counter
For i = 1 To 1000000
  c.Add 3
  c.Value = c.Value - 1
Next
WScript.Echo c.Value
