// Matches misdialled numbers to a directory by edit distance over digits, filling a 2-D table per pair; directory digits are kept in a 2-D array too.
const dirNum = [], dirLen = [], dialled = [], d = [];
for (let i = 0; i <= 14; i++) d.push(new Array(15).fill(0));

function distance(k, n) {
  const m = dirLen[k];
  const row = dirNum[k];
  for (let i = 0; i <= n; i++) d[i][0] = i;
  for (let j = 0; j <= m; j++) d[0][j] = j;
  for (let i = 1; i <= n; i++) {
    for (let j = 1; j <= m; j++) {
      const cost = dialled[i - 1] === row[j - 1] ? 0 : 1;
      let v = d[i - 1][j - 1] + cost;
      if (d[i - 1][j] + 1 < v) v = d[i - 1][j] + 1;
      if (d[i][j - 1] + 1 < v) v = d[i][j - 1] + 1;
      d[i][j] = v;
    }
  }
  return d[n][m];
}

let s = 3;
for (let k = 0; k < 200; k++) {
  s = (s * 1103 + 12345) % 65536;
  dirLen[k] = 10 + s % 5;
  dirNum[k] = [];
  for (let j = 0; j < dirLen[k]; j++) {
    s = (s * 1103 + 12345) % 65536;
    dirNum[k][j] = Math.floor(s / 16) % 10;
  }
}

let h = 0;
for (let i = 1; i <= 60; i++) {
  s = (s * 1103 + 12345) % 65536;
  const n = 10 + s % 5;
  for (let j = 0; j < n; j++) {
    s = (s * 1103 + 12345) % 65536;
    dialled[j] = Math.floor(s / 16) % 10;
  }
  let best = 99, bestAt = -1;
  for (let k = 0; k < 200; k++) {
    const v = distance(k, n);
    if (v < best) { best = v; bestAt = k; }
  }
  h = (h * 31 + best * 1000 + bestAt) % 1000003;
}
console.log(String(h));
