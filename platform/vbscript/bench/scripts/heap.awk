# Heap sort of pseudo-random arrays; each sorted array is checked and hashed.
function make_data(a, n, seed,    i, s) {
  s = seed
  for (i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536
    a[i] = s
  }
}

function sift_down(a, start, last,    root, child, tmp) {
  root = start
  while (root * 2 + 1 <= last) {
    child = root * 2 + 1
    if (child < last) {
      if (a[child] < a[child + 1]) child = child + 1
    }
    if (a[root] < a[child]) {
      tmp = a[root]; a[root] = a[child]; a[child] = tmp
      root = child
    } else {
      break
    }
  }
}

function heap_sort(a, n,    start, last, tmp) {
  start = int((n - 2) / 2)
  while (start >= 0) {
    sift_down(a, start, n - 1)
    start = start - 1
  }
  last = n - 1
  while (last > 0) {
    tmp = a[0]; a[0] = a[last]; a[last] = tmp
    last = last - 1
    sift_down(a, 0, last)
  }
}

function checksum(a, n,    i, h, bad) {
  h = 0; bad = 0
  for (i = 0; i < n; i++) {
    if (i > 0) {
      if (a[i - 1] > a[i]) bad = bad + 1
    }
    h = (h * 31 + a[i]) % 1000003
  }
  return h + bad * 7
}

BEGIN {
  total = 0
  for (r = 1; r <= 200; r++) {
    delete data
    make_data(data, 1000 + r, r)
    heap_sort(data, 1000 + r)
    total = (total + checksum(data, 1000 + r)) % 1000003
  }
  print total
}
