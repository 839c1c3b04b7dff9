// Number validation helpers over generated dialled numbers: NormalizeNumber strips spaces, dashes and brackets and turns a leading + into 00, IsValidExtension checks a short internal number, LuhnDigit works out a check digit and ZeroPad pads with zeros; each has a few locals and is called for every number.
function normalizeNumber(raw) {
  let out = "";
  let start = 0;
  if (raw[0] === "+") {
    out = "00";
    start = 1;
  }
  for (let i = start; i < raw.length; i++) {
    const c = raw[i];
    if (c !== " " && c !== "-" && c !== "(" && c !== ")") out += c;
  }
  return out;
}

function isValidExtension(num) {
  let ok = num.length >= 3 && num.length <= 5;
  if (ok) ok = num[0] !== "0";
  let i = 0;
  while (ok && i < num.length) {
    const c = num[i];
    ok = c >= "0" && c <= "9";
    i++;
  }
  return ok;
}

function luhnDigit(digits) {
  let total = 0;
  let dbl = true;
  for (let i = digits.length - 1; i >= 0; i--) {
    let d = digits.charCodeAt(i) - 48;
    if (dbl) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    total += d;
    dbl = !dbl;
  }
  return (10 - total % 10) % 10;
}

function zeroPad(n, width) {
  let s = String(n);
  while (s.length < width) s = "0" + s;
  return s;
}

function makeRaw(kind, a, b) {
  switch (kind) {
    case 0:
      return "+44 " + zeroPad(a % 1000, 3) + " " + zeroPad(b, 4) + "-" + zeroPad(a % 997, 3);
    case 1:
      return "(0161) " + zeroPad(a % 1000, 3) + "-" + zeroPad(b, 4);
    case 2:
      return String(Math.floor((a % 30000) / 5));
    default:
      return zeroPad(b % 100, 2) + String.fromCharCode(65 + a % 26) + zeroPad(a % 10, 1);
  }
}

let seed = 5, h = 0, exts = 0, total = 0;
for (let i = 1; i <= 30000; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  const kind = Math.floor(seed / 8) % 4;
  const raw = makeRaw(kind, seed, i % 10000);
  const num = normalizeNumber(raw);
  let chk;
  if (isValidExtension(num)) {
    exts++;
    total += parseInt(num, 10);
    chk = 0;
  } else {
    chk = luhnDigit(num);
  }
  h = (h * 31 + num.length * 10 + chk) % 1000003;
}
console.log(h + " " + exts + " " + total);
