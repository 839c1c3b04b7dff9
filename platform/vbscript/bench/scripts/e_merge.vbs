' Call records merge-sorted through an index by queue, then longest wait first: a bottom-up merge sort with a temporary array inside a function with locals; each batch's order is checked and hashed.
Function SortBatch(n, seed)
  Dim q(), w(), idx(), tmp(), s, i, width, lo, mid, hi, a, b, k, ia, ib, h, bad
  ReDim q(n - 1), w(n - 1), idx(n - 1), tmp(n - 1)
  s = seed
  For i = 0 To n - 1
    s = (s * 1103 + 12345) Mod 65536
    q(i) = s Mod 7
    w(i) = (s \ 7) Mod 600
    idx(i) = i
  Next
  width = 1
  Do While width < n
    lo = 0
    Do While lo < n
      mid = lo + width
      If mid > n Then mid = n
      hi = mid + width
      If hi > n Then hi = n
      a = lo: b = mid: k = lo
      Do While a < mid And b < hi
        ia = idx(a): ib = idx(b)
        If q(ib) < q(ia) Or (q(ib) = q(ia) And w(ib) > w(ia)) Then
          tmp(k) = ib: b = b + 1
        Else
          tmp(k) = ia: a = a + 1
        End If
        k = k + 1
      Loop
      Do While a < mid
        tmp(k) = idx(a): a = a + 1: k = k + 1
      Loop
      Do While b < hi
        tmp(k) = idx(b): b = b + 1: k = k + 1
      Loop
      lo = hi
    Loop
    For i = 0 To n - 1
      idx(i) = tmp(i)
    Next
    width = width * 2
  Loop
  h = 0: bad = 0
  For i = 0 To n - 1
    If i > 0 Then
      ia = idx(i - 1): ib = idx(i)
      If q(ib) < q(ia) Then bad = bad + 1
      If q(ib) = q(ia) Then
        If w(ib) > w(ia) Or (w(ib) = w(ia) And ib < ia) Then bad = bad + 1
      End If
    End If
    h = (h * 31 + idx(i)) Mod 1000003
  Next
  SortBatch = (h + bad * 7 + q(idx(n \ 2)) * 13 + w(idx(n \ 10))) Mod 1000003
End Function

Dim batch, total
total = 0
For batch = 1 To 120
  total = (total * 7 + SortBatch(500 + (batch Mod 5) * 100, batch)) Mod 1000003
Next
WScript.Echo total
