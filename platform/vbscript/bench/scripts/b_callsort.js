// Shell sort of call records by queue, then longest wait first (caller id last) through an index; each batch is checked and hashed.
function makeCalls(q, w, n, seed) {
  let s = seed;
  for (let i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536;
    q[i] = s % 8;
    w[i] = Math.floor(s / 8) % 600;
  }
}

function sortCalls(q, w, idx, n) {
  for (let i = 0; i < n; i++) idx[i] = i;
  let gap = 1;
  while (gap < Math.floor(n / 3)) gap = gap * 3 + 1;
  while (gap > 0) {
    for (let i = gap; i < n; i++) {
      const t = idx[i], tq = q[t], tw = w[t];
      let j = i;
      while (j >= gap) {
        const k = idx[j - gap];
        if (q[k] < tq) break;
        if (q[k] === tq) {
          if (w[k] > tw) break;
          if (w[k] === tw && k < t) break;
        }
        idx[j] = k;
        j -= gap;
      }
      idx[j] = t;
    }
    gap = Math.floor(gap / 3);
  }
}

function checksum(q, w, idx, n) {
  let h = 0, bad = 0;
  for (let i = 1; i < n; i++) {
    const a = idx[i - 1], b = idx[i];
    if (q[a] > q[b]) bad++;
    else if (q[a] === q[b] && w[a] < w[b]) bad++;
    h = (h * 31 + b) % 1000003;
  }
  return h + bad * 7;
}

let total = 0;
for (let r = 1; r <= 150; r++) {
  const n = 1500 + r * 7;
  const q = new Array(n), w = new Array(n), idx = new Array(n);
  makeCalls(q, w, n, r);
  sortCalls(q, w, idx, n);
  total = (total + checksum(q, w, idx, n)) % 1000003;
}
console.log(String(total));
