# Call charges in Doubles: each call's seconds are charged in while loops, the first minute whole and then six-second steps in five-minute blocks at a tapering rate by band and time of day, plus a connection fee; each customer's bill gets a discount above a spend and tax, rounded to pence half to even, checked against an estimate, and hashed through floor and truncation.
import math

TAX = 0.2
FEE = 0.065
rates = [0.0125, 0.0437, 0.118, 0.597]


def pence(x):
    return round(x * 100) / 100


def call_cost(secs, band, peak):
    rate = rates[band]
    if peak:
        rate = rate * 1.35
    cost = FEE + rate
    left = secs - 60
    while left > 0:
        chunk = left
        if chunk > 300:
            chunk = 300
        cost = cost + rate * -math.floor(-chunk / 6) / 10
        rate = rate * 0.9
        left = left - chunk
    return pence(cost)


s = 3
h = 0
grand = 0.0
cust = 0
while cust < 12000:
    subtotal = 0.0
    est = 0.0
    n = 0
    while n < 24:
        s = (s * 1103 + 12345) % 65536
        secs = 5 + (s * 13) % 2400
        band = s % 4
        peak = (s % 7) < 4
        subtotal = subtotal + call_cost(secs, band, peak)
        est = est + rates[band] * secs / 60
        n += 1
    if subtotal > 40:
        disc = pence(subtotal * 0.075)
    else:
        disc = 0
    vat = pence((subtotal - disc) * TAX)
    bill = subtotal - disc + vat
    diff = abs(bill - est * (1 + TAX))
    grand = grand + bill
    h = (h * 31 + math.trunc(bill * 100 + 0.5) % 1000 + math.floor(diff)) % 1000003
    cust += 1
h = (h * 31 + round(grand) % 1000003) % 1000003
print(h)
