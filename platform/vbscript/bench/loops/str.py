s = ""
t = 0
for i in range(1, 10000001):
    s = s + "ab"
    if len(s) >= 1000:
        t = t + len(s)
        s = ""
print(t + len(s))
