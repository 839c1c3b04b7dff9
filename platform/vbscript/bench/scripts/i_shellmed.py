# Call records sorted by a Shell sort inside a function with locals: parallel arrays of durations and caller numbers put in order of duration, then number, over a fixed gap sequence; the function hands back the median and (ByRef) the 90th percentile, and each batch's order is checked and hashed.
GAPS = (701, 301, 132, 57, 23, 10, 4, 1)


def sort_by_duration(dur, num, n):
    for gap in GAPS:
        for i in range(gap, n):
            td = dur[i]
            tn = num[i]
            j = i
            while j >= gap:
                d = dur[j - gap]
                if d < td:
                    break
                if d == td and num[j - gap] < tn:
                    break
                dur[j] = d
                num[j] = num[j - gap]
                j -= gap
            dur[j] = td
            num[j] = tn
    return dur[(n - 1) // 2], dur[(n * 9) // 10]


s = 7
h = 0
bad = 0
for r in range(1, 121):
    n = 1500 + (r % 8) * 60
    dur = [0] * n
    num = [0] * n
    for i in range(n):
        s = (s * 1103 + 12345) % 65536
        dur[i] = (s // 4) % 300 + (s % 7) * (s % 5) * 20
        s = (s * 1103 + 12345) % 65536
        num[i] = 4410000 + s
    med, p90 = sort_by_duration(dur, num, n)
    for i in range(1, n):
        if dur[i - 1] > dur[i]:
            bad += 1
        elif dur[i - 1] == dur[i] and num[i - 1] > num[i]:
            bad += 1
        h = (h * 31 + num[i] % 1000) % 1000003
    h = (h * 7 + med * 1000 + p90) % 1000003
print(h, bad)
