// Digit strings a caller keys in, checked and shown by small helpers: digits only, a Luhn check digit, amounts as pounds and pence, durations as m:ss, numbers padded with zeros.
function isDigits(t) {
  if (t.length === 0) return false;
  for (let i = 0; i < t.length; i++) {
    const c = t[i];
    if (c < "0" || c > "9") return false;
  }
  return true;
}

function luhnOk(t) {
  let sum = 0, dbl = false;
  for (let i = t.length - 1; i >= 0; i--) {
    let d = t.charCodeAt(i) - 48;
    if (dbl) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
    dbl = !dbl;
  }
  return sum % 10 === 0;
}

function padZeros(n, width) {
  return ("0000000000" + n).slice(-width);
}

function money(pence) {
  return Math.floor(pence / 100) + "." + padZeros(pence % 100, 2);
}

function duration(secs) {
  return Math.floor(secs / 60) + ":" + padZeros(secs % 60, 2);
}

let s = 5, h = 0, valid = 0;
for (let i = 1; i <= 50000; i++) {
  s = (s * 1103 + 12345) % 65536;
  let t = padZeros(s, 5) + padZeros((s * 7) % 1000, 3);
  if (s % 11 === 0) t = t + "#";
  if (isDigits(t)) {
    if (luhnOk(t)) valid++;
  }
  const shown = money(s * 3) + " " + duration(s % 5400);
  h = (h * 31 + t.length + shown.length + shown.charCodeAt(shown.length - 1) - 48 + valid) % 1000003;
}
console.log(String(h));
