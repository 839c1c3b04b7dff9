' Heap sort of pseudo-random arrays; each sorted array is checked and hashed.
Function MakeData(n, seed)
  Dim a(), i, s
  ReDim a(n - 1)
  s = seed
  For i = 0 To n - 1
    s = (s * 1103 + 12345) Mod 65536
    a(i) = s
  Next
  MakeData = a
End Function

Sub SiftDown(a, start, last)
  Dim root, child, tmp
  root = start
  Do While root * 2 + 1 <= last
    child = root * 2 + 1
    If child < last Then
      If a(child) < a(child + 1) Then child = child + 1
    End If
    If a(root) < a(child) Then
      tmp = a(root): a(root) = a(child): a(child) = tmp
      root = child
    Else
      Exit Do
    End If
  Loop
End Sub

Sub HeapSort(a)
  Dim n, start, last, tmp
  n = UBound(a) + 1
  start = (n - 2) \ 2
  Do While start >= 0
    SiftDown a, start, n - 1
    start = start - 1
  Loop
  last = n - 1
  Do While last > 0
    tmp = a(0): a(0) = a(last): a(last) = tmp
    last = last - 1
    SiftDown a, 0, last
  Loop
End Sub

Function Checksum(a)
  Dim i, h, bad
  h = 0: bad = 0
  For i = 0 To UBound(a)
    If i > 0 Then
      If a(i - 1) > a(i) Then bad = bad + 1
    End If
    h = (h * 31 + a(i)) Mod 1000003
  Next
  Checksum = h + bad * 7
End Function

Dim r, total, data
total = 0
For r = 1 To 200
  data = MakeData(1000 + r, r)
  HeapSort data
  total = (total + Checksum(data)) Mod 1000003
Next
WScript.Echo total
