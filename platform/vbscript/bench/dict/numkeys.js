// Numbers as keys: added, looked up and read, counted up by d.set(k, d.get(k) + 1).
const d = new Map();
for (let i = 0; i < 10000; i++) d.set(i, i * 2);
let s = 0;
for (let i = 1; i <= 1000000; i++) { const k = i % 10000; if (d.has(k)) s = s + d.get(k); }
for (let i = 1; i <= 300000; i++) { const k = (i * 13) % 10000; d.set(k, d.get(k) + 1); s = s + d.get(k); }
console.log(d.size + " " + s + " " + d.get(0) + " " + d.get(9999));
