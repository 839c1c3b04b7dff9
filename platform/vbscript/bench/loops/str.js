let s = "", t = 0;
for (let i = 1; i <= 10000000; i++) { s = s + "ab"; if (s.length >= 1000) { t += s.length; s = ""; } }
console.log(t + s.length);
