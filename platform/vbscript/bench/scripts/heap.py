# Heap sort of pseudo-random arrays; each sorted array is checked and hashed.
def make_data(n, seed):
    a = [0] * n
    s = seed
    for i in range(n):
        s = (s * 1103 + 12345) % 65536
        a[i] = s
    return a


def sift_down(a, start, last):
    root = start
    while root * 2 + 1 <= last:
        child = root * 2 + 1
        if child < last:
            if a[child] < a[child + 1]:
                child = child + 1
        if a[root] < a[child]:
            tmp = a[root]; a[root] = a[child]; a[child] = tmp
            root = child
        else:
            break


def heap_sort(a):
    n = len(a)
    start = (n - 2) // 2
    while start >= 0:
        sift_down(a, start, n - 1)
        start = start - 1
    last = n - 1
    while last > 0:
        tmp = a[0]; a[0] = a[last]; a[last] = tmp
        last = last - 1
        sift_down(a, 0, last)


def checksum(a):
    h = 0
    bad = 0
    for i in range(len(a)):
        if i > 0:
            if a[i - 1] > a[i]:
                bad = bad + 1
        h = (h * 31 + a[i]) % 1000003
    return h + bad * 7


def main():
    total = 0
    for r in range(1, 201):
        data = make_data(1000 + r, r)
        heap_sort(data)
        total = (total + checksum(data)) % 1000003
    print(total)


main()
