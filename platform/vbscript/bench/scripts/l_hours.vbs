' Opening hours worked out without date functions: times of the week held as seconds, helpers with locals turn them into hhmmss clock numbers and back, say whether a moment falls in a day's opening hours (with a lunch break on some days), add minutes across midnight and the week's end, and find the next opening for calls that come in while closed.
Dim openAt, closeAt, lunchAt
openAt = Array(0, 83000, 80000, 80000, 80000, 80000, 93000)
closeAt = Array(0, 173000, 200000, 200000, 200000, 180000, 130000)
lunchAt = Array(0, 123000, 0, 130000, 0, 123000, 0)

Const WeekSeconds = 604800
Const DaySeconds = 86400

Function SecondsToClock(secs)
  Dim h, m, s
  h = secs \ 3600
  m = (secs \ 60) Mod 60
  s = secs Mod 60
  SecondsToClock = h * 10000 + m * 100 + s
End Function

Function ClockToSeconds(clock)
  Dim h, m, s
  h = clock \ 10000
  m = (clock \ 100) Mod 100
  s = clock Mod 100
  ClockToSeconds = h * 3600 + m * 60 + s
End Function

Function IsBusinessHour(t)
  Dim day, secs, opens, closes, lunch
  day = t \ DaySeconds
  secs = t Mod DaySeconds
  IsBusinessHour = False
  If openAt(day) = 0 Then Exit Function
  opens = ClockToSeconds(openAt(day))
  closes = ClockToSeconds(closeAt(day))
  If secs < opens Or secs >= closes Then Exit Function
  If lunchAt(day) > 0 Then
    lunch = ClockToSeconds(lunchAt(day))
    If secs >= lunch And secs < lunch + 2700 Then Exit Function
  End If
  IsBusinessHour = True
End Function

Function AddMinutes(t, mins)
  Dim total
  total = t + mins * 60
  AddMinutes = total Mod WeekSeconds
End Function

Function NextOpening(t)
  Dim day, secs, k, d, opens, lunch
  day = t \ DaySeconds
  secs = t Mod DaySeconds
  If lunchAt(day) > 0 Then
    lunch = ClockToSeconds(lunchAt(day))
    If secs >= lunch And secs < lunch + 2700 Then
      NextOpening = day * DaySeconds + lunch + 2700
      Exit Function
    End If
  End If
  For k = 0 To 7
    d = (day + k) Mod 7
    If openAt(d) > 0 Then
      opens = ClockToSeconds(openAt(d))
      If k > 0 Or secs < opens Then
        NextOpening = d * DaySeconds + opens
        Exit Function
      End If
    End If
  Next
  NextOpening = t
End Function

Function Wait(fromT, toT)
  Dim w
  w = toT - fromT
  If w < 0 Then w = w + WeekSeconds
  Wait = w
End Function

Dim i, seed, t, length, finish, opening, answered, closed, overran, waited, h
seed = 5
h = 0
answered = 0
closed = 0
overran = 0
waited = 0
For i = 1 To 300000
  seed = (seed * 1103 + 12345) Mod 65536
  t = ((seed * 10 + i * 7) Mod WeekSeconds)
  length = seed Mod 47 + 1
  If IsBusinessHour(t) Then
    answered = answered + 1
    finish = AddMinutes(t, length)
    If Not IsBusinessHour(finish) Then overran = overran + 1
    h = (h * 31 + SecondsToClock(finish Mod DaySeconds) + finish \ DaySeconds) Mod 1000003
  Else
    closed = closed + 1
    opening = NextOpening(t)
    waited = (waited + Wait(t, opening) \ 60) Mod 1000003
    h = (h * 31 + SecondsToClock(opening Mod DaySeconds) + ClockToSeconds(SecondsToClock(t Mod DaySeconds)) Mod 977) Mod 1000003
  End If
Next
WScript.Echo answered & " " & closed & " " & overran & " " & waited & " " & h
