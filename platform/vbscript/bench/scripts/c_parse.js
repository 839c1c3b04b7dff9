// Keyed-in sums of digits with + - * and brackets, made up by a recursive generator, then parsed by recursive descent and worked out modulo 10007.
let src = "", pos = 0, seed = 1;

function rand(n) {
  seed = (seed * 1103 + 12345) % 65536;
  return Math.floor(seed / 16) % n;
}

function gen(depth) {
  const k = rand(10);
  if (depth === 0 || k < 2) {
    return String(rand(1000));
  } else if (k < 3) {
    return "(" + gen(depth - 1) + ")";
  } else {
    const a = gen(depth - 1);
    const op = "+-*"[rand(3)];
    const b = gen(depth - 1);
    return a + op + b;
  }
}

function parseExpr() {
  let v = parseTerm();
  while (pos < src.length) {
    const c = src[pos];
    if (c === "+") {
      pos++;
      v = (v + parseTerm()) % 10007;
    } else if (c === "-") {
      pos++;
      v = (v - parseTerm() + 10007) % 10007;
    } else {
      break;
    }
  }
  return v;
}

function parseTerm() {
  let v = parseFactor();
  while (pos < src.length) {
    if (src[pos] !== "*") break;
    pos++;
    v = (v * parseFactor()) % 10007;
  }
  return v;
}

function parseFactor() {
  let v;
  if (src[pos] === "(") {
    pos++;
    v = parseExpr();
    pos++;
  } else {
    v = 0;
    while (pos < src.length) {
      const c = src[pos];
      if (c < "0" || c > "9") break;
      v = v * 10 + c.charCodeAt(0) - 48;
      pos++;
    }
  }
  return v;
}

const exprs = [];
for (let i = 0; i < 300; i++) exprs.push(gen(8));
let h = 0;
for (let round = 1; round <= 20; round++) {
  for (let i = 0; i < 300; i++) {
    src = exprs[i];
    pos = 0;
    h = (h * 31 + parseExpr() + round) % 1000003;
  }
}
console.log(String(h));
