' Each hour's call durations sorted by a quicksort inside a function (median of three, short runs by insertion), then the median, the 90th percentile and a hash of the order.
Sub InsertionSort(a, lo, hi)
  Dim i, j, v
  For i = lo + 1 To hi
    v = a(i)
    j = i - 1
    Do While j >= lo
      If a(j) <= v Then Exit Do
      a(j + 1) = a(j)
      j = j - 1
    Loop
    a(j + 1) = v
  Next
End Sub

Sub QuickSort(a, lo, hi)
  Dim i, j, m, pivot, t
  If hi - lo < 12 Then
    InsertionSort a, lo, hi
    Exit Sub
  End If
  m = (lo + hi) \ 2
  If a(m) < a(lo) Then t = a(m): a(m) = a(lo): a(lo) = t
  If a(hi) < a(lo) Then t = a(hi): a(hi) = a(lo): a(lo) = t
  If a(hi) < a(m) Then t = a(hi): a(hi) = a(m): a(m) = t
  pivot = a(m)
  i = lo: j = hi
  Do While i <= j
    Do While a(i) < pivot
      i = i + 1
    Loop
    Do While a(j) > pivot
      j = j - 1
    Loop
    If i <= j Then
      t = a(i): a(i) = a(j): a(j) = t
      i = i + 1: j = j - 1
    End If
  Loop
  If lo < j Then QuickSort a, lo, j
  If i < hi Then QuickSort a, i, hi
End Sub

Function HourSummary(n, seed)
  Dim durations(), i, s, h
  ReDim durations(n - 1)
  s = seed
  For i = 0 To n - 1
    s = (s * 1103 + 12345) Mod 65536
    durations(i) = (s \ 4) Mod 900 + (s Mod 7) * 60
  Next
  QuickSort durations, 0, n - 1
  h = 0
  For i = 0 To n - 1
    h = (h * 31 + durations(i)) Mod 1000003
  Next
  HourSummary = (h + durations(n \ 2) * 7 + durations((n * 9) \ 10) * 13) Mod 1000003
End Function

Dim hour, total
total = 0
For hour = 1 To 150
  total = (total * 17 + HourSummary(1500 + hour * 11, hour)) Mod 1000003
Next
WScript.Echo total
