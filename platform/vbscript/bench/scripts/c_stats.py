# Call lengths of each day as Doubles: running mean and deviation, a moving average over the last 20 calls, the count of calls while it ran long, and a month of daily interest on the takings, in While loops.
import math

win = [0.0] * 20
h = 0
s = 11
rate = 0.0325 / 365
for day in range(1, 2801):
    n = 500 + (day % 50)
    mean = m2 = wsum = ma = 0.0
    long_calls = 0
    for k in range(20):
        win[k] = 0
    i = 0
    while i < n:
        s = (s * 1103 + 12345) % 65536
        x = (s % 3000) / 10 + 5.5
        i += 1
        delta = x - mean
        mean = mean + delta / i
        m2 = m2 + delta * (x - mean)
        wsum = wsum + x - win[i % 20]
        win[i % 20] = x
        if i >= 20:
            ma = wsum / 20
        if ma > mean * 1.25:
            long_calls += 1
    sd = math.sqrt(m2 / (n - 1))
    bal = mean * n * 0.05
    k = 0
    while k < 30:
        bal = bal * (1 + rate) + sd / 10
        k += 1
    h = (h * 31 + math.floor(mean * 100) + math.floor(sd * 100) + long_calls + math.floor(bal)) % 1000003
print(h)
