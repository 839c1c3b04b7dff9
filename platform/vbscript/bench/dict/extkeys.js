// Text keys built at run time ("ext" + n): looked up and counted up, new ones added, then gone over by their keys and their items, with the count, each round.
const d = new Map();
for (let i = 1; i <= 3000; i++) d.set("ext" + (1000 + i), i);
let s = 0, lens = 0, found = 0;
for (let r = 1; r <= 140; r++) {
  for (let i = 1; i <= 3000; i++) {
    const k = "ext" + (1000 + (i * 7 + r * 13) % 4000);
    if (d.has(k)) { d.set(k, d.get(k) + r); found = found + 1; }
    else d.set(k, r);
  }
  for (const k of d.keys()) lens = lens + k.length;
  for (const v of d.values()) s = s + v % 97;
  s = s + d.size * 2;
}
console.log(d.size + " " + s + " " + lens + " " + found + " " + d.get("ext1001") + " " + d.get("ext4999"));
