d = {}
keys = [None] * 1000
for i in range(1000):
    keys[i] = "key" + str(i)
    d[keys[i]] = i
n = 0
for i in range(1, 2000001):
    k = keys[i % 1000]
    if k in d:
        n = n + d[k]
print(n)
