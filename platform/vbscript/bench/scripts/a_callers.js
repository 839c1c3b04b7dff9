// Caller statistics: calls from a pool of numbers counted per caller in dictionaries, repeat callers flagged, idle callers expired and the busiest found by walking the keys.
const calls = new Map(), secs = new Map(), last = new Map(), flagged = new Map();
let seed = 3, check = 0, expired = 0;
let top = "", topN = 0;
for (let t = 1; t <= 200000; t++) {
  seed = (seed * 171 + 11) % 30269;
  let num;
  if (seed % 4 === 0) {
    num = "07700" + (900100 + Math.floor(seed / 4) % 60);
  } else {
    num = "0113" + (4960000 + (seed * 7) % 24000);
  }
  const d = 10 + (seed * 13) % 600;
  if (calls.has(num)) {
    const n = calls.get(num) + 1;
    calls.set(num, n);
    secs.set(num, secs.get(num) + d);
    if (n === 5) flagged.set(num, t);
  } else {
    calls.set(num, 1);
    secs.set(num, d);
  }
  last.set(num, t);
  if (t % 20000 === 0) {
    for (const [k, seen] of last) {
      if (t - seen > 6000) {
        calls.delete(k); secs.delete(k); last.delete(k);
        flagged.delete(k);
        expired++;
      }
    }
    top = ""; topN = 0;
    for (const [k, n] of calls) {
      if (n > topN || (n === topN && k < top)) { top = k; topN = n; }
    }
    let total = 0;
    for (const s of secs.values()) total += s;
    check = (check * 31 + calls.size + flagged.size + topN + secs.get(top) % 1000 + parseInt(top.slice(-4), 10) + total % 977) % 1000003;
  }
}
console.log(calls.size + " " + flagged.size + " " + expired + " " + top + " " + check);
