// Service level of a queue as Doubles: call lengths and waits smoothed by fast and slow weighted moving averages, the share answered within 20 s per interval, and the 90th percentile of call length from a decaying bucketed histogram.
const BUCKETS = 60;
const hist = new Array(BUCKETS).fill(0);
let fast = 0, slow = 0, slAvg = 0, calls = 0, inTarget = 0, weight = 0, chk = 0;
let s = 11;
for (let i = 1; i <= 480000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const len = 20 + (s % 1000) / 7.3 + Math.floor(s / 1000) * 1.25;
  const wait = (Math.floor(s / 16) % 61) / 1.7;
  fast = fast * 0.9 + len * 0.1;
  slow = slow * 0.99 + len * 0.01;
  calls++;
  if (wait <= 20) inTarget++;
  let b = Math.floor(len / 5);
  if (b > BUCKETS - 1) b = BUCKETS - 1;
  hist[b] = hist[b] + 1;
  weight = weight + 1;
  if (i % 250 === 0) {
    const sl = inTarget / calls * 100;
    slAvg = slAvg * 0.8 + sl * 0.2;
    const target = weight * 0.9;
    let cum = 0;
    b = 0;
    while (cum + hist[b] < target) {
      cum = cum + hist[b];
      b++;
    }
    const p90 = (b + (target - cum) / hist[b]) * 5;
    for (let k = 0; k < BUCKETS; k++) hist[k] = hist[k] * 0.75;
    weight = weight * 0.75;
    calls = 0; inTarget = 0;
    chk = (chk * 7 + Math.floor(p90 * 100) + Math.floor(slAvg * 1000) + Math.floor(fast * 10) + Math.floor(slow * 10)) % 1000003;
  }
}
console.log(chk);
