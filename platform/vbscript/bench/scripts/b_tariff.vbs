' Call billing: each customer's month of calls priced by band and time of day in six-second steps, rounded to cents, then a tiered discount and tax on the bill.
Dim cust, month, s, calls, ncalls, dur, band, hour, rate, steps, charge, bill, discount, tax, total, count
total = 0: count = 0
s = 7
month = 1
Do While month <= 12
  cust = 1
  Do While cust <= 3000
    bill = 0
    calls = 0
    ncalls = 20 + cust Mod 30
    Do While calls < ncalls
      s = (s * 1103 + 12345) Mod 65536
      dur = 5 + s Mod 900
      band = (s \ 16) Mod 4
      hour = (s \ 64) Mod 24
      If band = 0 Then
        rate = 0.045
      ElseIf band = 1 Then
        rate = 0.09
      ElseIf band = 2 Then
        rate = 0.175
      Else
        rate = 0.6
      End If
      If hour >= 8 And hour < 18 Then rate = rate * 1.35
      steps = (dur + 5) \ 6
      charge = 0.12 + rate * steps / 10
      charge = Int(charge * 100 + 0.5) / 100
      bill = bill + charge
      calls = calls + 1
      count = count + 1
    Loop
    If bill > 100 Then
      discount = (bill - 100) * 0.15 + 5
    ElseIf bill > 50 Then
      discount = (bill - 50) * 0.1
    Else
      discount = 0
    End If
    tax = Int((bill - discount) * 0.2 * 100 + 0.5) / 100
    total = total + bill - discount + tax
    cust = cust + 1
  Loop
  month = month + 1
Loop
WScript.Echo count & " " & Int(total * 100 + 0.5)
