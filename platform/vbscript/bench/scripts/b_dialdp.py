# Matches misdialled numbers to a directory by edit distance over digits, filling a 2-D table per pair; directory digits are kept in a 2-D array too.
dir_num = [[0] * 14 for _ in range(200)]
dir_len = [0] * 200
dialled = [0] * 14
d = [[0] * 15 for _ in range(15)]


def distance(k, n):
    m = dir_len[k]
    row = dir_num[k]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            if dialled[i - 1] == row[j - 1]:
                cost = 0
            else:
                cost = 1
            v = d[i - 1][j - 1] + cost
            if d[i - 1][j] + 1 < v:
                v = d[i - 1][j] + 1
            if d[i][j - 1] + 1 < v:
                v = d[i][j - 1] + 1
            d[i][j] = v
    return d[n][m]


s = 3
for k in range(200):
    s = (s * 1103 + 12345) % 65536
    dir_len[k] = 10 + s % 5
    for j in range(dir_len[k]):
        s = (s * 1103 + 12345) % 65536
        dir_num[k][j] = (s // 16) % 10

h = 0
for i in range(60):
    s = (s * 1103 + 12345) % 65536
    n = 10 + s % 5
    for j in range(n):
        s = (s * 1103 + 12345) % 65536
        dialled[j] = (s // 16) % 10
    best = 99
    best_at = -1
    for k in range(200):
        v = distance(k, n)
        if v < best:
            best = v
            best_at = k
    h = (h * 31 + best * 1000 + best_at) % 1000003
print(h)
