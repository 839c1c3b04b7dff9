# Caller statistics: calls from a pool of numbers counted per caller in dictionaries, repeat callers flagged, idle callers expired and the busiest found by walking the keys.
calls = {}; secs = {}; last = {}; flagged = {}
seed = 3; check = 0; expired = 0
top = ""
for t in range(1, 200001):
    seed = (seed * 171 + 11) % 30269
    if seed % 4 == 0:
        num = "07700" + str(900100 + (seed // 4) % 60)
    else:
        num = "0113" + str(4960000 + (seed * 7) % 24000)
    d = 10 + (seed * 13) % 600
    if num in calls:
        n = calls[num] + 1
        calls[num] = n
        secs[num] += d
        if n == 5:
            flagged[num] = t
    else:
        calls[num] = 1
        secs[num] = d
    last[num] = t
    if t % 20000 == 0:
        for k in list(last):
            if t - last[k] > 6000:
                del calls[k]; del secs[k]; del last[k]
                if k in flagged:
                    del flagged[k]
                expired += 1
        top = ""; topN = 0
        for k, n in calls.items():
            if n > topN or (n == topN and k < top):
                top = k; topN = n
        total = 0
        for s in secs.values():
            total += s
        check = (check * 31 + len(calls) + len(flagged) + topN + secs[top] % 1000 + int(top[-4:]) + total % 977) % 1000003
print(len(calls), len(flagged), expired, top, check)
