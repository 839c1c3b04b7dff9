' Staffing a contact centre week by half-hour slots: offered traffic in a day-by-slot table from call counts and handling times, agents per slot from the Erlang B recursion until blocking falls under target, paid by a grade-by-slot pay table, with weekly cost and peak occupancy.
Const TARGET = 0.01
Dim traffic(6, 47), need(6, 47), pay(2, 47), w, d, t, calls, aht, a, n, b, grade, cost, occ, best, h
For t = 0 To 47
  pay(0, t) = 11.5 + (t Mod 16) * 0.25
  If t < 14 Or t > 41 Then pay(0, t) = pay(0, t) + 2.75
  pay(1, t) = pay(0, t) * 1.25
  pay(2, t) = pay(0, t) * 1.5
Next
h = 0
For w = 1 To 1500
  For d = 0 To 6
    For t = 0 To 47
      calls = 5 + ((w * 7 + d * 48 + t) * 37) Mod 113
      If t >= 16 And t < 36 Then calls = calls * 3
      aht = 180 + (t Mod 7) * 15 + w Mod 5
      traffic(d, t) = calls * aht / 1800
    Next
  Next
  cost = 0: best = 0
  For d = 0 To 6
    If d >= 5 Then grade = 2 Else grade = d Mod 2
    For t = 0 To 47
      a = traffic(d, t)
      b = 1: n = 0
      Do While b > TARGET
        n = n + 1
        b = a * b / (n + a * b)
      Loop
      need(d, t) = n
      cost = cost + n * pay(grade, t) * 0.5
      occ = a / n
      If occ > best Then best = occ
    Next
  Next
  For d = 1 To 6
    For t = 0 To 47
      If need(d, t) > need(d - 1, t) Then cost = cost + (need(d, t) - need(d - 1, t)) * 1.75
    Next
  Next
  h = (h * 31 + Int(cost * 100) Mod 1000003 + Int(best * 1000)) Mod 1000003
Next
WScript.Echo h
