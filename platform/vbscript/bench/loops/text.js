const s = "the quick brown fox jumps over the lazy dog";
let n = 0;
for (let i = 1; i <= 300000; i++) {
    const p = s.indexOf("fox") + 1;
    const w = s.substr(p - 1, 3).toUpperCase();
    const r = s.replaceAll("lazy", "busy");
    const a = r.split(" ");
    n = n + p + w.length + a.join("-").length + a.length - 1;
}
console.log(n);
