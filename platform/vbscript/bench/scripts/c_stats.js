// Call lengths of each day as Doubles: running mean and deviation, a moving average over the last 20 calls, the count of calls while it ran long, and a month of daily interest on the takings, in While loops.
const win = new Array(20).fill(0);
let h = 0, s = 11;
const rate = 0.0325 / 365;
for (let day = 1; day <= 2800; day++) {
  const n = 500 + (day % 50);
  let mean = 0, m2 = 0, wsum = 0, ma = 0, longCalls = 0;
  for (let k = 0; k < 20; k++) win[k] = 0;
  let i = 0;
  while (i < n) {
    s = (s * 1103 + 12345) % 65536;
    const x = (s % 3000) / 10 + 5.5;
    i++;
    const delta = x - mean;
    mean = mean + delta / i;
    m2 = m2 + delta * (x - mean);
    wsum = wsum + x - win[i % 20];
    win[i % 20] = x;
    if (i >= 20) ma = wsum / 20;
    if (ma > mean * 1.25) longCalls++;
  }
  const sd = Math.sqrt(m2 / (n - 1));
  let bal = mean * n * 0.05;
  let k = 0;
  while (k < 30) {
    bal = bal * (1 + rate) + sd / 10;
    k++;
  }
  h = (h * 31 + Math.floor(mean * 100) + Math.floor(sd * 100) + longCalls + Math.floor(bal)) % 1000003;
}
console.log(String(h));
