const d = new Map();
const keys = new Array(1000);
for (let i = 0; i < 1000; i++) { keys[i] = "key" + i; d.set(keys[i], i); }
let n = 0;
for (let i = 1; i <= 2000000; i++) { const k = keys[i % 1000]; if (d.has(k)) n = n + d.get(k); }
console.log(n);
