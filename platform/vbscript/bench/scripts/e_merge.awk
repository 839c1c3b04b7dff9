# Call records merge-sorted through an index by queue, then longest wait first: a bottom-up merge sort with a temporary array inside a function with locals; each batch's order is checked and hashed.
function sort_batch(n, seed,   q, w, idx, tmp, s, i, width, lo, mid, hi, a, b, k, ia, ib, h, bad) {
  s = seed
  for (i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536
    q[i] = s % 7
    w[i] = int(s / 7) % 600
    idx[i] = i
  }
  width = 1
  while (width < n) {
    lo = 0
    while (lo < n) {
      mid = lo + width
      if (mid > n) mid = n
      hi = mid + width
      if (hi > n) hi = n
      a = lo; b = mid; k = lo
      while (a < mid && b < hi) {
        ia = idx[a]; ib = idx[b]
        if (q[ib] < q[ia] || (q[ib] == q[ia] && w[ib] > w[ia])) {
          tmp[k] = ib; b++
        } else {
          tmp[k] = ia; a++
        }
        k++
      }
      while (a < mid) { tmp[k] = idx[a]; a++; k++ }
      while (b < hi) { tmp[k] = idx[b]; b++; k++ }
      lo = hi
    }
    for (i = 0; i < n; i++) idx[i] = tmp[i]
    width *= 2
  }
  h = 0; bad = 0
  for (i = 0; i < n; i++) {
    if (i > 0) {
      ia = idx[i - 1]; ib = idx[i]
      if (q[ib] < q[ia]) bad++
      if (q[ib] == q[ia]) {
        if (w[ib] > w[ia] || (w[ib] == w[ia] && ib < ia)) bad++
      }
    }
    h = (h * 31 + idx[i]) % 1000003
  }
  return (h + bad * 7 + q[idx[int(n / 2)]] * 13 + w[idx[int(n / 10)]]) % 1000003
}
BEGIN {
  total = 0
  for (batch = 1; batch <= 120; batch++)
    total = (total * 7 + sort_batch(500 + (batch % 5) * 100, batch)) % 1000003
  print total
}
