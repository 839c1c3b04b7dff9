# Text keys built at run time ("ext" + n): looked up and counted up, new ones added, then gone over by their keys and their items, with the count, each round.
d = {}
for i in range(1, 3001):
    d["ext" + str(1000 + i)] = i
s = 0
lens = 0
found = 0
for r in range(1, 141):
    for i in range(1, 3001):
        k = "ext" + str(1000 + (i * 7 + r * 13) % 4000)
        if k in d:
            d[k] = d[k] + r
            found = found + 1
        else:
            d[k] = r
    for k in d.keys():
        lens = lens + len(k)
    for v in d.values():
        s = s + v % 97
    s = s + len(d) * 2
print(len(d), s, lens, found, d["ext1001"], d["ext4999"])
