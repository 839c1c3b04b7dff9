// Each hour's call durations sorted by a quicksort inside a function (median of three, short runs by insertion), then the median, the 90th percentile and a hash of the order.
function insertionSort(a, lo, hi) {
  for (let i = lo + 1; i <= hi; i++) {
    const v = a[i];
    let j = i - 1;
    while (j >= lo) {
      if (a[j] <= v) break;
      a[j + 1] = a[j];
      j--;
    }
    a[j + 1] = v;
  }
}

function quickSort(a, lo, hi) {
  if (hi - lo < 12) {
    insertionSort(a, lo, hi);
    return;
  }
  const m = Math.floor((lo + hi) / 2);
  let t;
  if (a[m] < a[lo]) { t = a[m]; a[m] = a[lo]; a[lo] = t; }
  if (a[hi] < a[lo]) { t = a[hi]; a[hi] = a[lo]; a[lo] = t; }
  if (a[hi] < a[m]) { t = a[hi]; a[hi] = a[m]; a[m] = t; }
  const pivot = a[m];
  let i = lo, j = hi;
  while (i <= j) {
    while (a[i] < pivot) i++;
    while (a[j] > pivot) j--;
    if (i <= j) {
      t = a[i]; a[i] = a[j]; a[j] = t;
      i++; j--;
    }
  }
  if (lo < j) quickSort(a, lo, j);
  if (i < hi) quickSort(a, i, hi);
}

function hourSummary(n, seed) {
  const durations = new Array(n);
  let s = seed;
  for (let i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536;
    durations[i] = Math.floor(s / 4) % 900 + (s % 7) * 60;
  }
  quickSort(durations, 0, n - 1);
  let h = 0;
  for (let i = 0; i < n; i++) {
    h = (h * 31 + durations[i]) % 1000003;
  }
  return (h + durations[Math.floor(n / 2)] * 7 + durations[Math.floor((n * 9) / 10)] * 13) % 1000003;
}

let total = 0;
for (let hour = 1; hour <= 150; hour++) {
  total = (total * 17 + hourSummary(1500 + hour * 11, hour)) % 1000003;
}
console.log(String(total));
