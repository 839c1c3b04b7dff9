# Agents needed per half hour by Erlang C in Doubles: each slot's traffic from its calls and handling time, the chance to wait from a sum of terms built by multiplying (no factorials), agents added in a loop until 80% are answered in 20 s (with exp), then the average speed of answer and occupancy summed per day.
import math

TARGET = 0.8
ANSWER_SECS = 20


def wait_chance(a, n):
    term = 1.0; total = 0.0; k = 0
    while k < n:
        total += term
        k += 1
        term = term * a / k
    top = term * n / (n - a)
    return top / (total + top)


h = 0; staff_sum = 0
for day in range(1, 1501):
    asa_day = 0.0; occ_peak = 0.0
    for slot in range(48):
        calls = 20 + ((day * 13 + slot * 29) * 37) % 97
        if 16 <= slot < 36:
            calls = calls * 3
        aht = 180 + (slot % 5) * 20 + day % 7
        a = calls * aht / 1800
        n = math.floor(a) + 1
        while True:
            pw = wait_chance(a, n)
            sl = 1 - pw * math.exp(-(n - a) * ANSWER_SECS / aht)
            if sl >= TARGET:
                break
            n += 1
        asa = pw * aht / (n - a)
        occ = a / n
        staff_sum += n
        asa_day += asa * calls
        if occ > occ_peak:
            occ_peak = occ
        h = (h * 31 + n * 7 + math.floor(asa * 100) + math.floor(occ * 1000)) % 1000003
    h = (h * 31 + math.floor(asa_day) + math.floor(occ_peak * 10000)) % 1000003
print(staff_sum, h)
