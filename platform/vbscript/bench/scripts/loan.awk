# Loan amortization: for a range of amounts, yearly rates and terms, the monthly
# payment from the annuity formula, then the schedule month by month until the
# balance is paid off; sums the months taken and the interest paid.
BEGIN {
  months_total = 0; cents = 0
  amount = 5000
  while (amount <= 40000) {
    rate_pct = 3.5
    while (rate_pct < 12) {
      for (years = 1; years <= 5; years++) {
        r = rate_pct / 1200
        months = years * 12
        pay = amount * r / (1 - (1 + r) ^ (-months))
        balance = amount
        paid_interest = 0
        while (balance > 0.005) {
          interest = balance * r
          principal = pay - interest
          if (principal > balance) principal = balance
          balance = balance - principal
          paid_interest = paid_interest + interest
          months_total = months_total + 1
        }
        cents = (cents + int(paid_interest * 100)) % 1000003
      }
      rate_pct = rate_pct + 0.05
    }
    amount = amount + 250
  }
  printf "%d %d\n", months_total, cents
}
