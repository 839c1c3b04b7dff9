// Caller ids as keys, far apart (5551000 + i * 37): counted up where they are there (half the look-ups miss), some removed and added again each round.
const d = new Map();
for (let i = 0; i < 20000; i++) d.set(5551000 + i * 74, i);
let s = 0, miss = 0;
for (let r = 1; r <= 40; r++) {
  for (let i = 0; i < 40000; i++) {
    const k = 5551000 + ((i * 7919 + r) % 40000) * 37;
    if (d.has(k)) { d.set(k, d.get(k) + 1); s = s + d.get(k) % 1000; }
    else miss = miss + 1;
  }
  for (let i = 0; i < 200; i++) {
    const k = 5551000 + ((r * 131 + i * 17) % 20000) * 74;
    if (d.has(k)) d.delete(k);
    d.set(k, r);
  }
}
console.log(d.size + " " + s + " " + miss + " " + d.get(5551000) + " " + d.get(5551074));
