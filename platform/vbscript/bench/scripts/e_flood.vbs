' Free seats of a contact centre floor grouped into teams: a recursive flood over a grid of busy and free seats finds each group of neighbouring free seats, its size and its leftmost column, floor after floor.
Const COLS = 30, ROWS = 20
Dim seat(31, 21), minX

Function Flood(x, y)
  Dim n
  If seat(x, y) <> 0 Then
    Flood = 0
    Exit Function
  End If
  seat(x, y) = 2
  If x < minX Then minX = x
  n = 1 + Flood(x + 1, y) + Flood(x - 1, y)
  n = n + Flood(x, y + 1) + Flood(x, y - 1)
  Flood = n
End Function

Function Floor(seed)
  Dim x, y, s, groups, largest, size, h
  s = seed
  For x = 0 To COLS + 1
    For y = 0 To ROWS + 1
      If x = 0 Or y = 0 Or x = COLS + 1 Or y = ROWS + 1 Then
        seat(x, y) = 1
      Else
        s = (s * 1103 + 12345) Mod 65536
        If (s \ 8) Mod 100 < 42 Then seat(x, y) = 1 Else seat(x, y) = 0
      End If
    Next
  Next
  groups = 0: largest = 0: h = 0
  For y = 1 To ROWS
    For x = 1 To COLS
      If seat(x, y) = 0 Then
        minX = x
        size = Flood(x, y)
        groups = groups + 1
        If size > largest Then largest = size
        h = (h * 31 + size * 37 + minX) Mod 1000003
      End If
    Next
  Next
  Floor = (h + groups * 101 + largest) Mod 1000003
End Function

Dim f, total
total = 0
For f = 1 To 600
  total = (total * 7 + Floor(f)) Mod 1000003
Next
WScript.Echo total
