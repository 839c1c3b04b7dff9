' Matches misdialled numbers to a directory by edit distance over digits, filling a 2-D table per pair; directory digits are kept in a 2-D array too.
Dim dirNum(199, 13), dirLen(199), dialled(13), d(14, 14)
Dim s, k, i, j, n, m, best, bestAt, cost, v, h

Function Distance(k, n)
  Dim i, j, m, cost, v
  m = dirLen(k)
  For i = 0 To n
    d(i, 0) = i
  Next
  For j = 0 To m
    d(0, j) = j
  Next
  For i = 1 To n
    For j = 1 To m
      If dialled(i - 1) = dirNum(k, j - 1) Then cost = 0 Else cost = 1
      v = d(i - 1, j - 1) + cost
      If d(i - 1, j) + 1 < v Then v = d(i - 1, j) + 1
      If d(i, j - 1) + 1 < v Then v = d(i, j - 1) + 1
      d(i, j) = v
    Next
  Next
  Distance = d(n, m)
End Function

s = 3
For k = 0 To 199
  s = (s * 1103 + 12345) Mod 65536
  dirLen(k) = 10 + s Mod 5
  For j = 0 To dirLen(k) - 1
    s = (s * 1103 + 12345) Mod 65536
    dirNum(k, j) = (s \ 16) Mod 10
  Next
Next

h = 0
For i = 1 To 60
  s = (s * 1103 + 12345) Mod 65536
  n = 10 + s Mod 5
  For j = 0 To n - 1
    s = (s * 1103 + 12345) Mod 65536
    dialled(j) = (s \ 16) Mod 10
  Next
  best = 99: bestAt = -1
  For k = 0 To 199
    v = Distance(k, n)
    If v < best Then best = v: bestAt = k
  Next
  h = (h * 31 + best * 1000 + bestAt) Mod 1000003
Next
WScript.Echo h
