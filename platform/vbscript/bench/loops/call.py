def add(a, b):
    return a + b
n = 0
for i in range(1, 10000001):
    n = add(n, 1)
print(n)
