// Call records merge-sorted through an index by queue, then longest wait first: a bottom-up merge sort with a temporary array inside a function with locals; each batch's order is checked and hashed.
function sortBatch(n, seed) {
  const q = new Array(n), w = new Array(n), idx = new Array(n), tmp = new Array(n);
  let s = seed;
  for (let i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536;
    q[i] = s % 7;
    w[i] = Math.floor(s / 7) % 600;
    idx[i] = i;
  }
  let width = 1;
  while (width < n) {
    let lo = 0;
    while (lo < n) {
      let mid = lo + width;
      if (mid > n) mid = n;
      let hi = mid + width;
      if (hi > n) hi = n;
      let a = lo, b = mid, k = lo;
      while (a < mid && b < hi) {
        const ia = idx[a], ib = idx[b];
        if (q[ib] < q[ia] || (q[ib] === q[ia] && w[ib] > w[ia])) {
          tmp[k] = ib; b++;
        } else {
          tmp[k] = ia; a++;
        }
        k++;
      }
      while (a < mid) { tmp[k] = idx[a]; a++; k++; }
      while (b < hi) { tmp[k] = idx[b]; b++; k++; }
      lo = hi;
    }
    for (let i = 0; i < n; i++) idx[i] = tmp[i];
    width *= 2;
  }
  let h = 0, bad = 0;
  for (let i = 0; i < n; i++) {
    if (i > 0) {
      const ia = idx[i - 1], ib = idx[i];
      if (q[ib] < q[ia]) bad++;
      if (q[ib] === q[ia]) {
        if (w[ib] > w[ia] || (w[ib] === w[ia] && ib < ia)) bad++;
      }
    }
    h = (h * 31 + idx[i]) % 1000003;
  }
  return (h + bad * 7 + q[idx[Math.floor(n / 2)]] * 13 + w[idx[Math.floor(n / 10)]]) % 1000003;
}

let total = 0;
for (let batch = 1; batch <= 120; batch++) {
  total = (total * 7 + sortBatch(500 + (batch % 5) * 100, batch)) % 1000003;
}
console.log(total);
