# Staffing a contact centre week by half-hour slots: offered traffic in a day-by-slot table from call counts and handling times, agents per slot from the Erlang B recursion until blocking falls under target, paid by a grade-by-slot pay table, with weekly cost and peak occupancy.
import math
TARGET = 0.01
traffic = [[0.0] * 48 for _ in range(7)]
need = [[0] * 48 for _ in range(7)]
pay = [[0.0] * 48 for _ in range(3)]
for t in range(48):
    pay[0][t] = 11.5 + (t % 16) * 0.25
    if t < 14 or t > 41:
        pay[0][t] = pay[0][t] + 2.75
    pay[1][t] = pay[0][t] * 1.25
    pay[2][t] = pay[0][t] * 1.5
h = 0
for w in range(1, 1501):
    for d in range(7):
        for t in range(48):
            calls = 5 + ((w * 7 + d * 48 + t) * 37) % 113
            if 16 <= t < 36:
                calls = calls * 3
            aht = 180 + (t % 7) * 15 + w % 5
            traffic[d][t] = calls * aht / 1800
    cost = 0.0
    best = 0.0
    for d in range(7):
        grade = 2 if d >= 5 else d % 2
        for t in range(48):
            a = traffic[d][t]
            b = 1.0
            n = 0
            while b > TARGET:
                n += 1
                b = a * b / (n + a * b)
            need[d][t] = n
            cost = cost + n * pay[grade][t] * 0.5
            occ = a / n
            if occ > best:
                best = occ
    for d in range(1, 7):
        for t in range(48):
            if need[d][t] > need[d - 1][t]:
                cost = cost + (need[d][t] - need[d - 1][t]) * 1.75
    h = (h * 31 + math.floor(cost * 100) % 1000003 + math.floor(best * 1000)) % 1000003
print(h)
