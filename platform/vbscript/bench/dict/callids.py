# Caller ids as keys, far apart (5551000 + i * 37): counted up where they are there (half the look-ups miss), some removed and added again each round.
d = {}
for i in range(20000):
    d[5551000 + i * 74] = i
s = 0
miss = 0
for r in range(1, 41):
    for i in range(40000):
        k = 5551000 + ((i * 7919 + r) % 40000) * 37
        if k in d:
            d[k] = d[k] + 1
            s = s + d[k] % 1000
        else:
            miss = miss + 1
    for i in range(200):
        k = 5551000 + ((r * 131 + i * 17) % 20000) * 74
        if k in d:
            del d[k]
        d[k] = r
print(len(d), s, miss, d[5551000], d[5551074])
