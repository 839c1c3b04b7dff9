s = "the quick brown fox jumps over the lazy dog"
n = 0
for i in range(1, 300001):
    p = s.find("fox") + 1
    w = s[p - 1:p + 2].upper()
    r = s.replace("lazy", "busy")
    a = r.split(" ")
    n = n + p + len(w) + len("-".join(a)) + len(a) - 1
print(n)
