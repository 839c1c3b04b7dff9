// Charging rules written as arithmetic in text ("(mins + 5) / 6 * 6 * rate / 60 + conn"), worked out for many calls by a recursive descent parser: ParseExpr, ParseTerm and ParseFactor share a global position, read characters with Mid, skip blanks, and look the call's figures up by name.
let src = "", pos = 0;
const varNames = ["mins", "rate", "conn", "band"];
const varValues = [0, 0, 0, 0];

function skipBlanks() {
  while (pos < src.length) {
    if (src.charAt(pos) !== " ") break;
    pos++;
  }
}

function lookup(name) {
  for (let i = 0; i < varNames.length; i++) {
    if (varNames[i] === name) return varValues[i];
  }
  return 0;
}

function parseExpr() {
  let v = parseTerm();
  for (;;) {
    skipBlanks();
    const op = src.charAt(pos);
    if (op === "+") {
      pos++;
      v = v + parseTerm();
    } else if (op === "-") {
      pos++;
      v = v - parseTerm();
    } else {
      break;
    }
  }
  return v;
}

function parseTerm() {
  let v = parseFactor();
  for (;;) {
    skipBlanks();
    const op = src.charAt(pos);
    if (op === "*") {
      pos++;
      v = v * parseFactor();
    } else if (op === "/") {
      pos++;
      const d = parseFactor();
      v = d === 0 ? 0 : Math.trunc(v / d);
    } else if (op === "%") {
      pos++;
      const d = parseFactor();
      v = d === 0 ? 0 : v % d;
    } else {
      break;
    }
  }
  return v;
}

function parseFactor() {
  skipBlanks();
  let c = src.charAt(pos);
  let v;
  if (c === "(") {
    pos++;
    v = parseExpr();
    skipBlanks();
    pos++;
  } else if (c >= "0" && c <= "9") {
    v = 0;
    while (pos < src.length) {
      c = src.charAt(pos);
      if (c < "0" || c > "9") break;
      v = v * 10 + parseInt(c, 10);
      pos++;
    }
  } else {
    const start = pos;
    while (pos < src.length) {
      c = src.charAt(pos);
      if (c < "a" || c > "z") break;
      pos++;
    }
    v = lookup(src.substring(start, pos));
  }
  return v;
}

function evaluate(text) {
  src = text;
  pos = 0;
  return parseExpr();
}

const rules = ["12+3*(4-1)",
  "mins * rate + conn",
  "(mins + 5) / 6 * 6 * rate / 60 + conn",
  "mins * rate - mins / 10 * (rate / 4)",
  "((mins - 1) / 60 + 1) * 100 % 7 + rate * (3 + 4 * 2)",
  "band * 100 + (mins % 60) * (rate + band) / 3",
  "conn + (mins * (rate + 2 * band)) % 1000 / 10",
  "(rate - band) * (mins - conn % 10) / 2"];
let seed = 3, h = 0, total = 0;
for (let i = 1; i <= 3000; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  varValues[0] = seed % 120 + 11;
  varValues[1] = Math.floor(seed / 7) % 50 + 4;
  varValues[2] = Math.floor(seed / 11) % 100;
  varValues[3] = i % 4;
  for (const rule of rules) {
    const v = evaluate(rule);
    total += v;
    h = (h * 31 + Math.abs(v) % 100000) % 1000003;
  }
}
console.log(h + " " + total);
