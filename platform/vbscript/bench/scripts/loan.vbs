' Loan amortization: for a range of amounts, yearly rates and terms, the monthly
' payment from the annuity formula, then the schedule month by month until the
' balance is paid off; sums the months taken and the interest paid.
Dim amount, ratePct, years, r, months, pay, balance, interest, principal
Dim paidInterest, monthsTotal, cents, check
monthsTotal = 0: cents = 0
amount = 5000
Do While amount <= 40000
  ratePct = 3.5
  Do While ratePct < 12
    For years = 1 To 5
      r = ratePct / 1200
      months = years * 12
      pay = amount * r / (1 - (1 + r) ^ (-months))
      balance = amount
      paidInterest = 0
      Do While balance > 0.005
        interest = balance * r
        principal = pay - interest
        If principal > balance Then principal = balance
        balance = balance - principal
        paidInterest = paidInterest + interest
        monthsTotal = monthsTotal + 1
      Loop
      cents = (cents + Int(paidInterest * 100)) Mod 1000003
    Next
    ratePct = ratePct + 0.05
  Loop
  amount = amount + 250
Loop
WScript.Echo monthsTotal & " " & cents
