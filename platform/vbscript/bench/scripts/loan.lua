-- Loan amortization: for a range of amounts, yearly rates and terms, the monthly
-- payment from the annuity formula, then the schedule month by month until the
-- balance is paid off; sums the months taken and the interest paid.
local monthsTotal, cents = 0, 0
local amount = 5000
while amount <= 40000 do
  local ratePct = 3.5
  while ratePct < 12 do
    for years = 1, 5 do
      local r = ratePct / 1200
      local months = years * 12
      local pay = amount * r / (1 - (1 + r) ^ (-months))
      local balance = amount
      local paidInterest = 0
      while balance > 0.005 do
        local interest = balance * r
        local principal = pay - interest
        if principal > balance then principal = balance end
        balance = balance - principal
        paidInterest = paidInterest + interest
        monthsTotal = monthsTotal + 1
      end
      cents = (cents + math.floor(paidInterest * 100)) % 1000003
    end
    ratePct = ratePct + 0.05
  end
  amount = amount + 250
end
print(monthsTotal .. " " .. cents)
