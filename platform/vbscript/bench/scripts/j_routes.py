# Recursion over routing data: a recursive quickselect finds the median and 90th-percentile queue wait in a copy of an array, and a recursive depth-first walk of a routing tree (first-child and next-sibling indexes in arrays) lists every leaf's path length and hop count.
def quick_select(a, lo, hi, k):
    if lo == hi:
        return a[lo]
    mid = (lo + hi) // 2
    pivot = a[mid]
    a[mid] = a[hi]
    a[hi] = pivot
    store = lo
    for i in range(lo, hi):
        if a[i] < pivot:
            a[i], a[store] = a[store], a[i]
            store += 1
    a[hi] = a[store]
    a[store] = pivot
    if k == store:
        return pivot
    elif k < store:
        return quick_select(a, lo, store - 1, k)
    else:
        return quick_select(a, store + 1, hi, k)


n_nodes = 3000
first_child = [-1] * n_nodes
next_sibling = [-1] * n_nodes
hop_cost = [0] * n_nodes
path_len = [0] * n_nodes
leaves = 0
max_depth = 0


def walk(node, depth, dist):
    global leaves, max_depth
    c = first_child[node]
    if c == -1:
        path_len[leaves] = dist
        leaves += 1
        if depth > max_depth:
            max_depth = depth
        return
    while c != -1:
        walk(c, depth + 1, dist + hop_cost[c])
        c = next_sibling[c]


waits = [0] * 301
seed = 17
for i in range(301):
    seed = (seed * 1103 + 12345) % 65536
    waits[i] = (seed // 8) % 600
h = 0
for trial in range(1500):
    seed = (seed * 1103 + 12345) % 65536
    waits[seed % 301] = (seed // 8) % 600
    work = list(waits)
    med = quick_select(work, 0, 300, 150)
    p90 = quick_select(work, 0, 300, 270)
    h = (h * 31 + med * 7 + p90) % 1000003

for i in range(1, n_nodes):
    seed = (seed * 1103 + 12345) % 65536
    p = i // 2 + (seed // 4) % ((i + 1) // 2)
    hop_cost[i] = 1 + (seed // 64) % 9
    next_sibling[i] = first_child[p]
    first_child[p] = i
total = 0
for rnd in range(1, 161):
    hop_cost[rnd * 37 % n_nodes] = 1 + rnd % 9
    leaves = 0
    max_depth = 0
    walk(0, 0, 0)
    total = 0
    for i in range(leaves):
        total += path_len[i]
        h = (h * 31 + path_len[i]) % 1000003
    h = (h * 31 + leaves + max_depth + total % 1000) % 1000003
print("%d %d %d %d" % (h, leaves, max_depth, total))
