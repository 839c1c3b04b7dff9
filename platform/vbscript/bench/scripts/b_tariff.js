// Call billing: each customer's month of calls priced by band and time of day in six-second steps, rounded to cents, then a tiered discount and tax on the bill.
let total = 0, count = 0;
let s = 7;
let month = 1;
while (month <= 12) {
  let cust = 1;
  while (cust <= 3000) {
    let bill = 0;
    let calls = 0;
    const ncalls = 20 + cust % 30;
    while (calls < ncalls) {
      s = (s * 1103 + 12345) % 65536;
      const dur = 5 + s % 900;
      const band = Math.floor(s / 16) % 4;
      const hour = Math.floor(s / 64) % 24;
      let rate;
      if (band === 0) {
        rate = 0.045;
      } else if (band === 1) {
        rate = 0.09;
      } else if (band === 2) {
        rate = 0.175;
      } else {
        rate = 0.6;
      }
      if (hour >= 8 && hour < 18) rate = rate * 1.35;
      const steps = Math.floor((dur + 5) / 6);
      let charge = 0.12 + rate * steps / 10;
      charge = Math.floor(charge * 100 + 0.5) / 100;
      bill = bill + charge;
      calls++;
      count++;
    }
    let discount;
    if (bill > 100) {
      discount = (bill - 100) * 0.15 + 5;
    } else if (bill > 50) {
      discount = (bill - 50) * 0.1;
    } else {
      discount = 0;
    }
    const tax = Math.floor((bill - discount) * 0.2 * 100 + 0.5) / 100;
    total = total + bill - discount + tax;
    cust++;
  }
  month++;
}
console.log(count + " " + Math.floor(total * 100 + 0.5));
