# Call billing: each customer's month of calls priced by band and time of day in six-second steps, rounded to cents, then a tiered discount and tax on the bill.
import math

total = 0.0
count = 0
s = 7
month = 1
while month <= 12:
    cust = 1
    while cust <= 3000:
        bill = 0.0
        calls = 0
        ncalls = 20 + cust % 30
        while calls < ncalls:
            s = (s * 1103 + 12345) % 65536
            dur = 5 + s % 900
            band = (s // 16) % 4
            hour = (s // 64) % 24
            if band == 0:
                rate = 0.045
            elif band == 1:
                rate = 0.09
            elif band == 2:
                rate = 0.175
            else:
                rate = 0.6
            if hour >= 8 and hour < 18:
                rate = rate * 1.35
            steps = (dur + 5) // 6
            charge = 0.12 + rate * steps / 10
            charge = math.floor(charge * 100 + 0.5) / 100
            bill = bill + charge
            calls += 1
            count += 1
        if bill > 100:
            discount = (bill - 100) * 0.15 + 5
        elif bill > 50:
            discount = (bill - 50) * 0.1
        else:
            discount = 0
        tax = math.floor((bill - discount) * 0.2 * 100 + 0.5) / 100
        total = total + bill - discount + tax
        cust += 1
    month += 1
print("%d %d" % (count, math.floor(total * 100 + 0.5)))
