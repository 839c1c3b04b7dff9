# Recursion over routing data: a recursive quickselect finds the median and 90th-percentile queue wait in a copy of an array, and a recursive depth-first walk of a routing tree (first-child and next-sibling indexes in arrays) lists every leaf's path length and hop count.
function quick_select(lo, hi, k,    mid, pivot, i, store, t) {
  if (lo == hi) return work[lo]
  mid = int((lo + hi) / 2)
  pivot = work[mid]
  work[mid] = work[hi]
  work[hi] = pivot
  store = lo
  for (i = lo; i < hi; i++)
    if (work[i] < pivot) {
      t = work[i]
      work[i] = work[store]
      work[store] = t
      store++
    }
  work[hi] = work[store]
  work[store] = pivot
  if (k == store) return pivot
  if (k < store) return quick_select(lo, store - 1, k)
  return quick_select(store + 1, hi, k)
}

function walk(node, depth, dist,    c) {
  c = first_child[node]
  if (c == -1) {
    path_len[leaves++] = dist
    if (depth > max_depth) max_depth = depth
    return
  }
  while (c != -1) {
    walk(c, depth + 1, dist + hop_cost[c])
    c = next_sibling[c]
  }
}

BEGIN {
  seed = 17
  for (i = 0; i <= 300; i++) {
    seed = (seed * 1103 + 12345) % 65536
    waits[i] = int(seed / 8) % 600
  }
  h = 0
  for (trial = 1; trial <= 1500; trial++) {
    seed = (seed * 1103 + 12345) % 65536
    waits[seed % 301] = int(seed / 8) % 600
    for (i = 0; i <= 300; i++) work[i] = waits[i]
    med = quick_select(0, 300, 150)
    p90 = quick_select(0, 300, 270)
    h = (h * 31 + med * 7 + p90) % 1000003
  }
  n_nodes = 3000
  for (i = 0; i < n_nodes; i++) {
    first_child[i] = -1
    next_sibling[i] = -1
  }
  hop_cost[0] = 0
  for (i = 1; i < n_nodes; i++) {
    seed = (seed * 1103 + 12345) % 65536
    p = int(i / 2) + int(seed / 4) % int((i + 1) / 2)
    hop_cost[i] = 1 + int(seed / 64) % 9
    next_sibling[i] = first_child[p]
    first_child[p] = i
  }
  for (round = 1; round <= 160; round++) {
    hop_cost[round * 37 % n_nodes] = 1 + round % 9
    leaves = 0
    max_depth = 0
    walk(0, 0, 0)
    total = 0
    for (i = 0; i < leaves; i++) {
      total += path_len[i]
      h = (h * 31 + path_len[i]) % 1000003
    }
    h = (h * 31 + leaves + max_depth + total % 1000) % 1000003
  }
  print h " " leaves " " max_depth " " total
}
