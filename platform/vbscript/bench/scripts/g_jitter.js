// Jitter and latency of RTP-like packet streams in Doubles: each packet's transit from its send and arrival stamps, the interarrival jitter estimate, running mean and variance of transit by Welford's method, an exponential filter of latency and a clamped quality score through Min/Max functions, in For loops over arrays of Doubles.
"use strict";
const NP = 400;
const sent = new Array(NP).fill(0), arrived = new Array(NP).fill(0);

function minD(a, b) {
  return a < b ? a : b;
}

function maxD(a, b) {
  return a > b ? a : b;
}

let h = 0, s = 17;
for (let st = 1; st <= 2500; st++) {
  for (let k = 0; k < NP; k++) {
    s = (s * 1103 + 12345) % 65536;
    sent[k] = k * 20 + st * 0.125;
    arrived[k] = sent[k] + 38.5 + (s % 400) / 16;
    if (s % 97 === 0) arrived[k] = arrived[k] + 120.25;
  }
  let jit = 0, mean = 0, m2 = 0, ewma = 40, worst = 0, spikes = 0;
  let prev = arrived[0] - sent[0];
  for (let k = 0; k < NP; k++) {
    const transit = arrived[k] - sent[k];
    const delta = transit - mean;
    mean = mean + delta / (k + 1);
    m2 = m2 + delta * (transit - mean);
    jit = jit + (Math.abs(transit - prev) - jit) / 16;
    prev = transit;
    ewma = 0.875 * ewma + 0.125 * minD(transit, 150);
    worst = maxD(worst, transit);
    if (transit > mean + 50) spikes++;
  }
  const sd = Math.sqrt(m2 / (NP - 1));
  const score = maxD(1, minD(5, 4.5 - jit / 10 - (ewma - 40) / 40));
  h = (h * 31 + Math.floor(mean * 100) + Math.floor(sd * 100) + Math.floor(jit * 1000) + Math.floor(ewma * 100) + Math.floor(score * 100) + Math.floor(worst) + spikes) % 1000003;
}
console.log(h);
