# Shell sort of call records by queue, then longest wait first (caller id last) through an index; each batch is checked and hashed.
def make_calls(q, w, n, seed):
    s = seed
    for i in range(n):
        s = (s * 1103 + 12345) % 65536
        q[i] = s % 8
        w[i] = (s // 8) % 600


def sort_calls(q, w, idx, n):
    for i in range(n):
        idx[i] = i
    gap = 1
    while gap < n // 3:
        gap = gap * 3 + 1
    while gap > 0:
        for i in range(gap, n):
            t = idx[i]
            tq = q[t]
            tw = w[t]
            j = i
            while j >= gap:
                k = idx[j - gap]
                if q[k] < tq:
                    break
                if q[k] == tq:
                    if w[k] > tw:
                        break
                    if w[k] == tw and k < t:
                        break
                idx[j] = k
                j -= gap
            idx[j] = t
        gap //= 3


def checksum(q, w, idx, n):
    h = 0
    bad = 0
    for i in range(1, n):
        a = idx[i - 1]
        b = idx[i]
        if q[a] > q[b]:
            bad += 1
        elif q[a] == q[b] and w[a] < w[b]:
            bad += 1
        h = (h * 31 + b) % 1000003
    return h + bad * 7


total = 0
for r in range(1, 151):
    n = 1500 + r * 7
    q = [0] * n
    w = [0] * n
    idx = [0] * n
    make_calls(q, w, n, r)
    sort_calls(q, w, idx, n)
    total = (total + checksum(q, w, idx, n)) % 1000003
print(total)
