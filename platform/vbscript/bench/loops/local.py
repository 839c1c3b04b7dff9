def add_one(a):
    t = a + 1
    return t
n = 0
for i in range(1, 5000001):
    n = add_one(n)
print(n)
