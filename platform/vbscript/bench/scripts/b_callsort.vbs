' Shell sort of call records by queue, then longest wait first (caller id last) through an index; each batch is checked and hashed.
Sub MakeCalls(q, w, n, seed)
  Dim i, s
  s = seed
  For i = 0 To n - 1
    s = (s * 1103 + 12345) Mod 65536
    q(i) = s Mod 8
    w(i) = (s \ 8) Mod 600
  Next
End Sub

Sub SortCalls(q, w, idx, n)
  Dim gap, i, j, k, t, tq, tw
  For i = 0 To n - 1
    idx(i) = i
  Next
  gap = 1
  Do While gap < n \ 3
    gap = gap * 3 + 1
  Loop
  Do While gap > 0
    For i = gap To n - 1
      t = idx(i): tq = q(t): tw = w(t)
      j = i
      Do While j >= gap
        k = idx(j - gap)
        If q(k) < tq Then Exit Do
        If q(k) = tq Then
          If w(k) > tw Then Exit Do
          If w(k) = tw And k < t Then Exit Do
        End If
        idx(j) = k
        j = j - gap
      Loop
      idx(j) = t
    Next
    gap = gap \ 3
  Loop
End Sub

Function Checksum(q, w, idx, n)
  Dim i, h, bad, a, b
  h = 0: bad = 0
  For i = 1 To n - 1
    a = idx(i - 1): b = idx(i)
    If q(a) > q(b) Then
      bad = bad + 1
    ElseIf q(a) = q(b) And w(a) < w(b) Then
      bad = bad + 1
    End If
    h = (h * 31 + b) Mod 1000003
  Next
  Checksum = h + bad * 7
End Function

Dim q(), w(), idx(), r, n, total
total = 0
For r = 1 To 150
  n = 1500 + r * 7
  ReDim q(n - 1), w(n - 1), idx(n - 1)
  MakeCalls q, w, n, r
  SortCalls q, w, idx, n
  total = (total + Checksum(q, w, idx, n)) Mod 1000003
Next
WScript.Echo total
