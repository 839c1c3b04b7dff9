# Call charges in Doubles: each call's seconds are charged in while loops, the first minute whole and then six-second steps in five-minute blocks at a tapering rate by band and time of day, plus a connection fee; each customer's bill gets a discount above a spend and tax, rounded to pence half to even, checked against an estimate, and hashed through floor and truncation.
function floor_of(x,    t) { t = int(x); return t > x ? t - 1 : t }

function round_half_even(x,    lower, diff) {
  lower = floor_of(x)
  diff = x - lower
  if (diff > 0.5) return lower + 1
  if (diff < 0.5) return lower
  return lower % 2 == 0 ? lower : lower + 1
}

function pence(x) { return round_half_even(x * 100) / 100 }

function call_cost(secs, band, peak,    rate, cost, left, chunk) {
  rate = rates[band]
  if (peak) rate = rate * 1.35
  cost = FEE + rate
  left = secs - 60
  while (left > 0) {
    chunk = left
    if (chunk > 300) chunk = 300
    cost = cost + rate * -floor_of(-chunk / 6) / 10
    rate = rate * 0.9
    left = left - chunk
  }
  return pence(cost)
}

BEGIN {
  TAX = 0.2
  FEE = 0.065
  rates[0] = 0.0125; rates[1] = 0.0437; rates[2] = 0.118; rates[3] = 0.597
  s = 3; h = 0; grand = 0
  cust = 0
  while (cust < 12000) {
    subtotal = 0; est = 0; n = 0
    while (n < 24) {
      s = (s * 1103 + 12345) % 65536
      secs = 5 + (s * 13) % 2400
      band = s % 4
      peak = (s % 7) < 4
      subtotal = subtotal + call_cost(secs, band, peak)
      est = est + rates[band] * secs / 60
      n++
    }
    if (subtotal > 40) disc = pence(subtotal * 0.075)
    else disc = 0
    vat = pence((subtotal - disc) * TAX)
    bill = subtotal - disc + vat
    diff = bill - est * (1 + TAX)
    if (diff < 0) diff = -diff
    grand = grand + bill
    h = (h * 31 + int(bill * 100 + 0.5) % 1000 + int(diff)) % 1000003
    cust++
  }
  h = (h * 31 + round_half_even(grand) % 1000003) % 1000003
  printf "%d\n", h
}
