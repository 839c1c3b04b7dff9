def sorted_ends(n):
    a = [0] * n
    x = 7
    for i in range(n):
        x = (x * 1103 + 12345) % 65536
        a[i] = x
    for i in range(n - 1):
        for j in range(n - 1 - i):
            if a[j] > a[j + 1]:
                t = a[j]
                a[j] = a[j + 1]
                a[j + 1] = t
    bad = 0
    for i in range(1, n):
        if a[i - 1] > a[i]:
            bad = bad + 1
    return a[0] + a[n - 1] + bad * 1000000
print(sorted_ends(3000))
