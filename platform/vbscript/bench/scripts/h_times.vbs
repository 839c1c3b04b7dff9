' Call times for reports and prompts: clock times made as "hh:mm:ss", read back with Split and CInt, checked against business hours and a lunch break, and call lengths shown as h:mm:ss or m:ss by small helper functions with locals, with \ and Mod and Right("0" & x, 2).
Function Two(x)
  Two = Right("0" & x, 2)
End Function

Function ClockTime(secs)
  Dim h, m, s
  h = (secs \ 3600) Mod 24
  m = (secs Mod 3600) \ 60
  s = secs Mod 60
  ClockTime = Two(h) & ":" & Two(m) & ":" & Two(s)
End Function

Function ParseTime(t)
  Dim parts, h, m, s
  parts = Split(t, ":")
  h = CInt(parts(0))
  m = CInt(parts(1))
  s = CInt(parts(2))
  ParseTime = h * 3600 + m * 60 + s
End Function

Function FormatDuration(secs)
  Dim h, m, s
  h = secs \ 3600
  m = (secs Mod 3600) \ 60
  s = secs Mod 60
  If h > 0 Then
    FormatDuration = h & ":" & Two(m) & ":" & Two(s)
  Else
    FormatDuration = m & ":" & Two(s)
  End If
End Function

Function IsBusinessHour(h, m)
  Dim mins, open, shut
  mins = h * 60 + m
  open = 8 * 60 + 30
  shut = 17 * 60 + 30
  If mins < open Or mins >= shut Then
    IsBusinessHour = False
  ElseIf h = 12 And m < 45 Then
    IsBusinessHour = False
  Else
    IsBusinessHour = True
  End If
End Function

Function MinutesToOpen(h, m)
  Dim mins, open
  mins = h * 60 + m
  open = 8 * 60 + 30
  If mins < open Then
    MinutesToOpen = open - mins
  Else
    MinutesToOpen = 24 * 60 - mins + open
  End If
End Function

Dim i, seed, start, length, t, back, fin, parts, inHours, wait, shown, h, open, closed
seed = 11
h = 0
open = 0
closed = 0
For i = 1 To 30000
  seed = (seed * 1103 + 12345) Mod 65536
  start = (seed * 13 + i * 7) Mod 86400
  seed = (seed * 1103 + 12345) Mod 65536
  If seed Mod 10 = 0 Then
    length = seed \ 4
  Else
    length = seed Mod 900
  End If
  t = ClockTime(start)
  back = ParseTime(t)
  fin = ClockTime(back + length)
  parts = Split(fin, ":")
  inHours = IsBusinessHour(CInt(parts(0)), CInt(parts(1)))
  If inHours Then
    open = open + 1
    wait = 0
  Else
    closed = closed + 1
    wait = MinutesToOpen(CInt(parts(0)), CInt(parts(1)))
  End If
  shown = FormatDuration(length)
  h = (h * 31 + Len(shown) * 101 + back Mod 97 + wait + ParseTime(fin) Mod 13) Mod 1000003
Next
WScript.Echo h & " " & open & " " & closed
