' Appointment slots: requests for a day and a time are turned into calendar
' dates, rounded up to a quarter-hour slot and checked against opening hours,
' all through small functions with locals of their own.
Function IsLeap(y)
  IsLeap = (y Mod 4 = 0 And y Mod 100 <> 0) Or y Mod 400 = 0
End Function

Function DaysInMonth(y, m)
  Dim d
  If m = 2 Then
    If IsLeap(y) Then d = 29 Else d = 28
  ElseIf m = 4 Or m = 6 Or m = 9 Or m = 11 Then
    d = 30
  Else
    d = 31
  End If
  DaysInMonth = d
End Function

' Zeller's congruence: 0 is Saturday, 1 Sunday, ... 6 Friday.
Function WeekDayOf(y, m, d)
  Dim yy, mm, k, j
  yy = y: mm = m
  If mm < 3 Then mm = mm + 12: yy = yy - 1
  k = yy Mod 100: j = yy \ 100
  WeekDayOf = (d + (13 * (mm + 1)) \ 5 + k + k \ 4 + j \ 4 + 5 * j) Mod 7
End Function

' The date a number of days after 1 January of a year, by walking the months.
Function DateCode(year, offset)
  Dim y, m, d, dim_
  y = year: m = 1: d = offset + 1
  dim_ = DaysInMonth(y, m)
  Do While d > dim_
    d = d - dim_
    m = m + 1
    If m > 12 Then m = 1: y = y + 1
    dim_ = DaysInMonth(y, m)
  Loop
  DateCode = y * 10000 + m * 100 + d
End Function

Function SlotStart(minute, length)
  Dim q
  q = (minute + length - 1) \ length
  SlotStart = q * length
End Function

Function IsOpen(wd, minute)
  Dim opens, closes
  If wd = 1 Then
    IsOpen = False
  Else
    If wd = 0 Then opens = 600: closes = 840 Else opens = 510: closes = 1050
    IsOpen = (minute >= opens And minute + 15 <= closes)
  End If
End Function

Dim i, seed, code, y, m, d, minute, wd, booked, check
seed = 5: booked = 0: check = 0
For i = 1 To 150000
  seed = (seed * 61 + 17) Mod 30011
  code = DateCode(2023 + seed Mod 3, seed Mod 400)
  y = code \ 10000: m = (code \ 100) Mod 100: d = code Mod 100
  minute = SlotStart(450 + seed Mod 660, 15)
  wd = WeekDayOf(y, m, d)
  If IsOpen(wd, minute) Then
    booked = booked + 1
    check = (check + m * 31 + d + minute + wd) Mod 1000003
  End If
Next
WScript.Echo booked & " " & check
