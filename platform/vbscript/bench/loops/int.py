n = 0
for i in range(1, 10000001):
    n = (n + i * 3) % 1000003
print(n)
