function add(a, b) { return a + b; }
let n = 0;
for (let i = 1; i <= 10000000; i++) n = add(n, 1);
console.log(n);
