' Call records sorted by a Shell sort inside a function with locals: parallel arrays of durations and caller numbers put in order of duration, then number, over a fixed gap sequence; the function hands back the median and (ByRef) the 90th percentile, and each batch's order is checked and hashed.
Dim gaps
gaps = Array(701, 301, 132, 57, 23, 10, 4, 1)

Function SortByDuration(dur, num, n, p90)
  Dim g, gap, i, j, td, tn
  For g = 0 To UBound(gaps)
    gap = gaps(g)
    For i = gap To n - 1
      td = dur(i): tn = num(i)
      j = i
      Do While j >= gap
        If dur(j - gap) < td Then Exit Do
        If dur(j - gap) = td Then
          If num(j - gap) < tn Then Exit Do
        End If
        dur(j) = dur(j - gap)
        num(j) = num(j - gap)
        j = j - gap
      Loop
      dur(j) = td
      num(j) = tn
    Next
  Next
  p90 = dur((n * 9) \ 10)
  SortByDuration = dur((n - 1) \ 2)
End Function

Dim dur(), num(), r, n, i, s, med, p90, h, bad
s = 7: h = 0: bad = 0
For r = 1 To 120
  n = 1500 + (r Mod 8) * 60
  ReDim dur(n - 1), num(n - 1)
  For i = 0 To n - 1
    s = (s * 1103 + 12345) Mod 65536
    dur(i) = (s \ 4) Mod 300 + (s Mod 7) * (s Mod 5) * 20
    s = (s * 1103 + 12345) Mod 65536
    num(i) = 4410000 + s
  Next
  med = SortByDuration(dur, num, n, p90)
  For i = 1 To n - 1
    If dur(i - 1) > dur(i) Then
      bad = bad + 1
    ElseIf dur(i - 1) = dur(i) And num(i - 1) > num(i) Then
      bad = bad + 1
    End If
    h = (h * 31 + num(i) Mod 1000) Mod 1000003
  Next
  h = (h * 7 + med * 1000 + p90) Mod 1000003
Next
WScript.Echo h & " " & bad
