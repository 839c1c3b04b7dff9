' Call charges in Doubles: each call's seconds are charged in Do While loops, the first minute whole and then six-second steps in five-minute blocks at a tapering rate by band and time of day, plus a connection fee; each customer's bill gets a discount above a spend and tax, rounded to pence with Round, checked against an estimate with Abs, and hashed through Int and Fix.
Const TAX = 0.2
Const FEE = 0.065
Dim rates(3)
rates(0) = 0.0125: rates(1) = 0.0437: rates(2) = 0.118: rates(3) = 0.597

Function Pence(x)
  Pence = Round(x * 100) / 100
End Function

Function CallCost(secs, band, peak)
  Dim rate, cost, left, chunk
  rate = rates(band)
  If peak Then rate = rate * 1.35
  cost = FEE + rate
  left = secs - 60
  Do While left > 0
    chunk = left
    If chunk > 300 Then chunk = 300
    cost = cost + rate * -Int(-chunk / 6) / 10
    rate = rate * 0.9
    left = left - chunk
  Loop
  CallCost = Pence(cost)
End Function

Dim s, cust, n, secs, band, peak, subtotal, est, disc, vat, bill, diff, grand, h
s = 3: h = 0: grand = 0
cust = 0
Do While cust < 12000
  subtotal = 0: est = 0: n = 0
  Do While n < 24
    s = (s * 1103 + 12345) Mod 65536
    secs = 5 + (s * 13) Mod 2400
    band = s Mod 4
    peak = (s Mod 7) < 4
    subtotal = subtotal + CallCost(secs, band, peak)
    est = est + rates(band) * secs / 60
    n = n + 1
  Loop
  If subtotal > 40 Then
    disc = Pence(subtotal * 0.075)
  Else
    disc = 0
  End If
  vat = Pence((subtotal - disc) * TAX)
  bill = subtotal - disc + vat
  diff = Abs(bill - est * (1 + TAX))
  grand = grand + bill
  h = (h * 31 + Fix(bill * 100 + 0.5) Mod 1000 + Int(diff)) Mod 1000003
  cust = cust + 1
Loop
h = (h * 31 + Round(grand) Mod 1000003) Mod 1000003
WScript.Echo h
