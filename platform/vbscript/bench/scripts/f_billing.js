// Call charges in Doubles: each call's seconds are charged in while loops, the first minute whole and then six-second steps in five-minute blocks at a tapering rate by band and time of day, plus a connection fee; each customer's bill gets a discount above a spend and tax, rounded to pence half to even, checked against an estimate, and hashed through floor and truncation.
"use strict";
const TAX = 0.2;
const FEE = 0.065;
const rates = [0.0125, 0.0437, 0.118, 0.597];

function roundHalfEven(x) {
  const lower = Math.floor(x);
  const diff = x - lower;
  if (diff > 0.5) return lower + 1;
  if (diff < 0.5) return lower;
  return lower % 2 === 0 ? lower : lower + 1;
}

function pence(x) {
  return roundHalfEven(x * 100) / 100;
}

function callCost(secs, band, peak) {
  let rate = rates[band];
  if (peak) rate = rate * 1.35;
  let cost = FEE + rate;
  let left = secs - 60;
  while (left > 0) {
    let chunk = left;
    if (chunk > 300) chunk = 300;
    cost = cost + rate * -Math.floor(-chunk / 6) / 10;
    rate = rate * 0.9;
    left = left - chunk;
  }
  return pence(cost);
}

let s = 3, h = 0, grand = 0;
let cust = 0;
while (cust < 12000) {
  let subtotal = 0, est = 0, n = 0;
  while (n < 24) {
    s = (s * 1103 + 12345) % 65536;
    const secs = 5 + (s * 13) % 2400;
    const band = s % 4;
    const peak = (s % 7) < 4;
    subtotal = subtotal + callCost(secs, band, peak);
    est = est + rates[band] * secs / 60;
    n++;
  }
  let disc;
  if (subtotal > 40) disc = pence(subtotal * 0.075);
  else disc = 0;
  const vat = pence((subtotal - disc) * TAX);
  const bill = subtotal - disc + vat;
  const diff = Math.abs(bill - est * (1 + TAX));
  grand = grand + bill;
  h = (h * 31 + Math.trunc(bill * 100 + 0.5) % 1000 + Math.floor(diff)) % 1000003;
  cust++;
}
h = (h * 31 + roundHalfEven(grand) % 1000003) % 1000003;
console.log(h);
