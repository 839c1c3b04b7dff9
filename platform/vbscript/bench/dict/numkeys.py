# Numbers as keys: added, looked up and read, counted up by d[k] = d[k] + 1.
d = {}
for i in range(10000):
    d[i] = i * 2
s = 0
for i in range(1, 1000001):
    k = i % 10000
    if k in d:
        s = s + d[k]
for i in range(1, 300001):
    k = (i * 13) % 10000
    d[k] = d[k] + 1
    s = s + d[k]
print(len(d), s, d[0], d[9999])
