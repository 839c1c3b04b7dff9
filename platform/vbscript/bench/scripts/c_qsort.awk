# Each hour's call durations sorted by a quicksort inside a function (median of three, short runs by insertion), then the median, the 90th percentile and a hash of the order.
function insertion_sort(a, lo, hi,    i, j, v) {
  for (i = lo + 1; i <= hi; i++) {
    v = a[i]
    j = i - 1
    while (j >= lo) {
      if (a[j] <= v) break
      a[j + 1] = a[j]
      j--
    }
    a[j + 1] = v
  }
}

function quick_sort(a, lo, hi,    i, j, m, pivot, t) {
  if (hi - lo < 12) {
    insertion_sort(a, lo, hi)
    return
  }
  m = int((lo + hi) / 2)
  if (a[m] < a[lo]) { t = a[m]; a[m] = a[lo]; a[lo] = t }
  if (a[hi] < a[lo]) { t = a[hi]; a[hi] = a[lo]; a[lo] = t }
  if (a[hi] < a[m]) { t = a[hi]; a[hi] = a[m]; a[m] = t }
  pivot = a[m]
  i = lo; j = hi
  while (i <= j) {
    while (a[i] < pivot) i++
    while (a[j] > pivot) j--
    if (i <= j) {
      t = a[i]; a[i] = a[j]; a[j] = t
      i++; j--
    }
  }
  if (lo < j) quick_sort(a, lo, j)
  if (i < hi) quick_sort(a, i, hi)
}

function hour_summary(n, seed,    durations, i, s, h) {
  s = seed
  for (i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536
    durations[i] = int(s / 4) % 900 + (s % 7) * 60
  }
  quick_sort(durations, 0, n - 1)
  h = 0
  for (i = 0; i < n; i++) h = (h * 31 + durations[i]) % 1000003
  return (h + durations[int(n / 2)] * 7 + durations[int(n * 9 / 10)] * 13) % 1000003
}

BEGIN {
  total = 0
  for (hour = 1; hour <= 150; hour++) total = (total * 17 + hour_summary(1500 + hour * 11, hour)) % 1000003
  printf "%d\n", total
}
