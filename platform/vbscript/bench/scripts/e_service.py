# Service level of a queue as Doubles: call lengths and waits smoothed by fast and slow weighted moving averages, the share answered within 20 s per interval, and the 90th percentile of call length from a decaying bucketed histogram.
import math
BUCKETS = 60
hist = [0.0] * BUCKETS
fast = slow = sl_avg = 0.0
calls = in_target = 0
weight = 0.0
chk = 0
s = 11
for i in range(1, 480001):
    s = (s * 1103 + 12345) % 65536
    length = 20 + (s % 1000) / 7.3 + (s // 1000) * 1.25
    wait = ((s // 16) % 61) / 1.7
    fast = fast * 0.9 + length * 0.1
    slow = slow * 0.99 + length * 0.01
    calls += 1
    if wait <= 20:
        in_target += 1
    b = math.floor(length / 5)
    if b > BUCKETS - 1:
        b = BUCKETS - 1
    hist[b] = hist[b] + 1
    weight = weight + 1
    if i % 250 == 0:
        sl = in_target / calls * 100
        sl_avg = sl_avg * 0.8 + sl * 0.2
        target = weight * 0.9
        cum = 0
        b = 0
        while cum + hist[b] < target:
            cum = cum + hist[b]
            b += 1
        p90 = (b + (target - cum) / hist[b]) * 5
        for k in range(BUCKETS):
            hist[k] = hist[k] * 0.75
        weight = weight * 0.75
        calls = in_target = 0
        chk = (chk * 7 + math.floor(p90 * 100) + math.floor(sl_avg * 1000) + math.floor(fast * 10) + math.floor(slow * 10)) % 1000003
print(chk)
