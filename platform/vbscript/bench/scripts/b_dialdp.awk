# Matches misdialled numbers to a directory by edit distance over digits, filling a 2-D table per pair; directory digits are kept in a 2-D array too.
function distance(k, n,    i, j, m, cost, v) {
  m = dir_len[k]
  for (i = 0; i <= n; i++) d[i, 0] = i
  for (j = 0; j <= m; j++) d[0, j] = j
  for (i = 1; i <= n; i++) {
    for (j = 1; j <= m; j++) {
      if (dialled[i - 1] == dir_num[k, j - 1]) cost = 0; else cost = 1
      v = d[i - 1, j - 1] + cost
      if (d[i - 1, j] + 1 < v) v = d[i - 1, j] + 1
      if (d[i, j - 1] + 1 < v) v = d[i, j - 1] + 1
      d[i, j] = v
    }
  }
  return d[n, m]
}

BEGIN {
  s = 3
  for (k = 0; k < 200; k++) {
    s = (s * 1103 + 12345) % 65536
    dir_len[k] = 10 + s % 5
    for (j = 0; j < dir_len[k]; j++) {
      s = (s * 1103 + 12345) % 65536
      dir_num[k, j] = int(s / 16) % 10
    }
  }
  h = 0
  for (i = 1; i <= 60; i++) {
    s = (s * 1103 + 12345) % 65536
    n = 10 + s % 5
    for (j = 0; j < n; j++) {
      s = (s * 1103 + 12345) % 65536
      dialled[j] = int(s / 16) % 10
    }
    best = 99; best_at = -1
    for (k = 0; k < 200; k++) {
      v = distance(k, n)
      if (v < best) { best = v; best_at = k }
    }
    h = (h * 31 + best * 1000 + best_at) % 1000003
  }
  printf "%d\n", h
}
