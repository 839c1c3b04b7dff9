# Call records merge-sorted through an index by queue, then longest wait first: a bottom-up merge sort with a temporary array inside a function with locals; each batch's order is checked and hashed.
def sort_batch(n, seed):
    q = [0] * n
    w = [0] * n
    idx = [0] * n
    tmp = [0] * n
    s = seed
    for i in range(n):
        s = (s * 1103 + 12345) % 65536
        q[i] = s % 7
        w[i] = (s // 7) % 600
        idx[i] = i
    width = 1
    while width < n:
        lo = 0
        while lo < n:
            mid = min(lo + width, n)
            hi = min(mid + width, n)
            a, b, k = lo, mid, lo
            while a < mid and b < hi:
                ia, ib = idx[a], idx[b]
                if q[ib] < q[ia] or (q[ib] == q[ia] and w[ib] > w[ia]):
                    tmp[k] = ib
                    b += 1
                else:
                    tmp[k] = ia
                    a += 1
                k += 1
            while a < mid:
                tmp[k] = idx[a]
                a += 1
                k += 1
            while b < hi:
                tmp[k] = idx[b]
                b += 1
                k += 1
            lo = hi
        for i in range(n):
            idx[i] = tmp[i]
        width *= 2
    h = bad = 0
    for i in range(n):
        if i > 0:
            ia, ib = idx[i - 1], idx[i]
            if q[ib] < q[ia]:
                bad += 1
            if q[ib] == q[ia]:
                if w[ib] > w[ia] or (w[ib] == w[ia] and ib < ia):
                    bad += 1
        h = (h * 31 + idx[i]) % 1000003
    return (h + bad * 7 + q[idx[n // 2]] * 13 + w[idx[n // 10]]) % 1000003


total = 0
for batch in range(1, 121):
    total = (total * 7 + sort_batch(500 + (batch % 5) * 100, batch)) % 1000003
print(total)
