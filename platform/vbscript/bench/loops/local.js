function addOne(a) { const t = a + 1; return t; }
let n = 0;
for (let i = 1; i <= 5000000; i++) n = addOne(n);
console.log(n);
