// Calls counted per caller number (text keys), per extension (number keys) and per queue and hour in dictionaries of dictionaries; repeat callers found with Exists, quiet extensions removed, and the counts walked with For Each over Keys.
const byCaller = new Map(), byExt = new Map(), byQueue = new Map();
const qnames = ["sales", "support", "billing", "retention", "callback"];
let s = 5, repeats = 0;
for (let i = 1; i <= 400000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const caller = "0" + (7700000 + (Math.floor(s / 8) + i) % 3000);
  if (byCaller.has(caller)) {
    byCaller.set(caller, byCaller.get(caller) + 1);
    repeats++;
  } else {
    byCaller.set(caller, 1);
  }
  const ext = 200 + (s + i) % 150;
  byExt.set(ext, (byExt.get(ext) || 0) + 1);
  const q = qnames[Math.floor(s / 4) % 5];
  const hr = Math.floor(i / 10000) % 24;
  if (!byQueue.has(q)) byQueue.set(q, new Map());
  const inner = byQueue.get(q);
  inner.set(hr, (inner.get(hr) || 0) + 1);
}
for (const k of byExt.keys()) {
  if (byExt.get(k) < 2660) byExt.delete(k);
}
let total = 0;
for (const k of byCaller.keys()) total = (total + byCaller.get(k) * byCaller.get(k) + k.length) % 4000003;
for (const k of byExt.keys()) total = (total + k * byExt.get(k)) % 4000003;
for (const q of byQueue.keys()) {
  const inner = byQueue.get(q);
  for (const k of inner.keys()) total = (total + q.length * (k + 1) * inner.get(k)) % 4000003;
}
console.log(total + " " + byCaller.size + " " + byExt.size + " " + repeats);
