# Shell sort of call records by queue, then longest wait first (caller id last) through an index; each batch is checked and hashed.
function make_calls(q, w, n, seed,    i, s) {
  s = seed
  for (i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536
    q[i] = s % 8
    w[i] = int(s / 8) % 600
  }
}

function sort_calls(q, w, idx, n,    gap, i, j, k, t, tq, tw) {
  for (i = 0; i < n; i++) idx[i] = i
  gap = 1
  while (gap < int(n / 3)) gap = gap * 3 + 1
  while (gap > 0) {
    for (i = gap; i < n; i++) {
      t = idx[i]; tq = q[t]; tw = w[t]
      j = i
      while (j >= gap) {
        k = idx[j - gap]
        if (q[k] < tq) break
        if (q[k] == tq) {
          if (w[k] > tw) break
          if (w[k] == tw && k < t) break
        }
        idx[j] = k
        j -= gap
      }
      idx[j] = t
    }
    gap = int(gap / 3)
  }
}

function checksum(q, w, idx, n,    i, h, bad, a, b) {
  h = 0; bad = 0
  for (i = 1; i < n; i++) {
    a = idx[i - 1]; b = idx[i]
    if (q[a] > q[b]) bad++
    else if (q[a] == q[b] && w[a] < w[b]) bad++
    h = (h * 31 + b) % 1000003
  }
  return h + bad * 7
}

BEGIN {
  total = 0
  for (r = 1; r <= 150; r++) {
    n = 1500 + r * 7
    split("", q); split("", w); split("", idx)
    make_calls(q, w, n, r)
    sort_calls(q, w, idx, n)
    total = (total + checksum(q, w, idx, n)) % 1000003
  }
  printf "%d\n", total
}
