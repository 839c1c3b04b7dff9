// Caller queue ticks: each caller's priority, estimated wait and announced minutes come from small helper functions with locals, called from the loop.
function nextRand(s) {
  return (s * 1103 + 12345) % 65536;
}

function clamp(v, lo, hi) {
  if (v < lo) {
    return lo;
  } else if (v > hi) {
    return hi;
  } else {
    return v;
  }
}

function priority(waited, tier) {
  const base = Math.floor(waited / 10);
  let bonus;
  if (tier === 2) {
    bonus = 50;
  } else {
    bonus = tier * 10;
  }
  return clamp(base + bonus, 0, 100);
}

function waitEstimate(position, agents, avgSec) {
  const rounds = Math.floor((position + agents - 1) / agents);
  return clamp(rounds * avgSec, 30, 1800);
}

function minutes(sec) {
  let m = Math.floor((sec + 59) / 60);
  if (m > 10) m = 10;
  return m;
}

let s = 1, h = 0;
for (let tick = 1; tick <= 600000; tick++) {
  s = nextRand(s);
  const tier = s % 3;
  const waited = Math.floor(s / 4) % 900;
  const p = priority(waited, tier);
  const e = waitEstimate(tick % 40 + 1, 1 + s % 7, 180);
  h = (h * 31 + p + minutes(e)) % 1000003;
}
console.log(String(h));
