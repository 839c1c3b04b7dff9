Function SortedEnds(n)
  Dim a(), i, j, t, x, bad
  ReDim a(n - 1)
  x = 7
  For i = 0 To n - 1
    x = (x * 1103 + 12345) Mod 65536
    a(i) = x
  Next
  For i = 0 To n - 2
    For j = 0 To n - 2 - i
      If a(j) > a(j + 1) Then
        t = a(j): a(j) = a(j + 1): a(j + 1) = t
      End If
    Next
  Next
  bad = 0
  For i = 1 To n - 1
    If a(i - 1) > a(i) Then bad = bad + 1
  Next
  SortedEnds = a(0) + a(n - 1) + bad * 1000000
End Function
WScript.Echo SortedEnds(3000)
