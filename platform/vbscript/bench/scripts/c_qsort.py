# Each hour's call durations sorted by a quicksort inside a function (median of three, short runs by insertion), then the median, the 90th percentile and a hash of the order.
def insertion_sort(a, lo, hi):
    for i in range(lo + 1, hi + 1):
        v = a[i]
        j = i - 1
        while j >= lo:
            if a[j] <= v:
                break
            a[j + 1] = a[j]
            j -= 1
        a[j + 1] = v


def quick_sort(a, lo, hi):
    if hi - lo < 12:
        insertion_sort(a, lo, hi)
        return
    m = (lo + hi) // 2
    if a[m] < a[lo]:
        a[m], a[lo] = a[lo], a[m]
    if a[hi] < a[lo]:
        a[hi], a[lo] = a[lo], a[hi]
    if a[hi] < a[m]:
        a[hi], a[m] = a[m], a[hi]
    pivot = a[m]
    i, j = lo, hi
    while i <= j:
        while a[i] < pivot:
            i += 1
        while a[j] > pivot:
            j -= 1
        if i <= j:
            a[i], a[j] = a[j], a[i]
            i += 1
            j -= 1
    if lo < j:
        quick_sort(a, lo, j)
    if i < hi:
        quick_sort(a, i, hi)


def hour_summary(n, seed):
    durations = [0] * n
    s = seed
    for i in range(n):
        s = (s * 1103 + 12345) % 65536
        durations[i] = (s // 4) % 900 + (s % 7) * 60
    quick_sort(durations, 0, n - 1)
    h = 0
    for d in durations:
        h = (h * 31 + d) % 1000003
    return (h + durations[n // 2] * 7 + durations[(n * 9) // 10] * 13) % 1000003


total = 0
for hour in range(1, 151):
    total = (total * 17 + hour_summary(1500 + hour * 11, hour)) % 1000003
print(total)
