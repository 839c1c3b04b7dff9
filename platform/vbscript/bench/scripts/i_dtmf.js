// A DTMF detector: each keyed digit is synthesized as a block of samples of its two tones with Sin (with line noise and some blocks silent or single-tone), the powers at the eight DTMF frequencies are found by the Goertzel recursion with coefficients from Cos, and the key is decided per block from the strongest row and column, their twist and their lead over the rest.
"use strict";
const RATE = 8000, N = 205, PI = 3.14159265358979;
const freqs = [697, 770, 852, 941, 1209, 1336, 1477, 1633];
const keys = "123A456B789C*0#D";
const coeff = new Array(8), power = new Array(8), x = new Array(N);
let seed = 5;

function synthesize(rowF, colF, ampR, ampC) {
  const wr = 2 * PI * rowF / RATE;
  const wc = 2 * PI * colF / RATE;
  for (let i = 0; i < N; i++) {
    seed = (seed * 1103 + 12345) % 65536;
    x[i] = ampR * Math.sin(wr * i) + ampC * Math.sin(wc * i) + ((seed % 200) - 100) / 800;
  }
}

function goertzel() {
  for (let f = 0; f < 8; f++) {
    const c = coeff[f];
    let s1 = 0, s2 = 0;
    for (let i = 0; i < N; i++) {
      const s0 = x[i] + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    power[f] = s1 * s1 + s2 * s2 - c * s1 * s2;
  }
}

function strongest(first) {
  let best = first;
  for (let f = first + 1; f <= first + 3; f++) {
    if (power[f] > power[best]) best = f;
  }
  return best;
}

function decide() {
  goertzel();
  const r = strongest(0);
  const c = strongest(4);
  const pr = power[r], pc = power[c];
  let ok = pr > 400 && pc > 400 && pr < pc * 4 && pc < pr * 6;
  for (let f = 0; f < 8; f++) {
    if (f !== r && f !== c) {
      if (power[f] * 8 > pr || power[f] * 8 > pc) ok = false;
    }
  }
  return ok ? r * 4 + (c - 4) : -1;
}

for (let k = 0; k < 8; k++) {
  coeff[k] = 2 * Math.cos(2 * PI * freqs[k] / RATE);
}
let good = 0, wrong = 0, silent = 0, h = 0;
for (let blk = 1; blk <= 3000; blk++) {
  seed = (seed * 1103 + 12345) % 65536;
  const want = seed % 16;
  const kind = Math.floor(seed / 16) % 10;
  let ampR = 0.5 + (seed % 7) / 20;
  let ampC = 0.6 + (seed % 5) / 20;
  if (kind === 0) { ampR = 0; ampC = 0; }
  if (kind === 1) ampC = 0;
  const row = Math.floor(want / 4), col = 4 + want % 4;
  synthesize(freqs[row], freqs[col], ampR, ampC);
  const got = decide();
  if (got < 0) silent++;
  else if (got === want) good++;
  else wrong++;
  if (got >= 0) h = (h * 31 + keys.charCodeAt(got)) % 1000003;
  h = (h * 7 + Math.floor(power[row]) + Math.floor(power[col])) % 1000003;
}
console.log(good + " " + wrong + " " + silent + " " + h);
