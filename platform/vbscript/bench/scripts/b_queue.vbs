' Caller queue ticks: each caller's priority, estimated wait and announced minutes come from small helper functions with locals, called from the loop.
Function NextRand(s)
  NextRand = (s * 1103 + 12345) Mod 65536
End Function

Function Clamp(v, lo, hi)
  If v < lo Then
    Clamp = lo
  ElseIf v > hi Then
    Clamp = hi
  Else
    Clamp = v
  End If
End Function

Function Priority(waited, tier)
  Dim base, bonus
  base = waited \ 10
  If tier = 2 Then
    bonus = 50
  Else
    bonus = tier * 10
  End If
  Priority = Clamp(base + bonus, 0, 100)
End Function

Function WaitEstimate(position, agents, avgSec)
  Dim rounds
  rounds = (position + agents - 1) \ agents
  WaitEstimate = Clamp(rounds * avgSec, 30, 1800)
End Function

Function Minutes(sec)
  Dim m
  m = (sec + 59) \ 60
  If m > 10 Then m = 10
  Minutes = m
End Function

Dim tick, s, tier, waited, p, e, h
s = 1: h = 0
For tick = 1 To 600000
  s = NextRand(s)
  tier = s Mod 3
  waited = (s \ 4) Mod 900
  p = Priority(waited, tier)
  e = WaitEstimate(tick Mod 40 + 1, 1 + s Mod 7, 180)
  h = (h * 31 + p + Minutes(e)) Mod 1000003
Next
WScript.Echo h
