// Loan amortization: for a range of amounts, yearly rates and terms, the monthly
// payment from the annuity formula, then the schedule month by month until the
// balance is paid off; sums the months taken and the interest paid.
let monthsTotal = 0, cents = 0;
let amount = 5000;
while (amount <= 40000) {
  let ratePct = 3.5;
  while (ratePct < 12) {
    for (let years = 1; years <= 5; years++) {
      const r = ratePct / 1200;
      const months = years * 12;
      const pay = amount * r / (1 - Math.pow(1 + r, -months));
      let balance = amount;
      let paidInterest = 0;
      while (balance > 0.005) {
        const interest = balance * r;
        let principal = pay - interest;
        if (principal > balance) principal = balance;
        balance = balance - principal;
        paidInterest = paidInterest + interest;
        monthsTotal = monthsTotal + 1;
      }
      cents = (cents + Math.floor(paidInterest * 100)) % 1000003;
    }
    ratePct = ratePct + 0.05;
  }
  amount = amount + 250;
}
console.log(monthsTotal + " " + cents);
