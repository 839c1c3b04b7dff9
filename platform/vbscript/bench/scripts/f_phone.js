// Phone numbers keyed in many ways brought to national form by small helper functions: punctuation stripped, an international prefix turned into the trunk zero (its kind handed back as a second result), a weighted check digit added, grouped for display, and Min/Max/Clamp scoring each one.
"use strict";
function minOf(a, b) { return a < b ? a : b; }
function maxOf(a, b) { return a > b ? a : b; }
function clamp(v, lo, hi) { return maxOf(lo, minOf(v, hi)); }
function padded(n, width) { return ("0000000000" + n).slice(-width); }

function stripPunct(raw) {
  let out = "";
  for (let i = 0; i < raw.length; i++) {
    const c = raw[i];
    if (c >= "0" && c <= "9") out += c;
    else if (c === "+" && i === 0) out = "+";
  }
  return out;
}

function normalise(raw) {
  let d = stripPunct(raw);
  let kind;
  if (d.startsWith("+")) d = "00" + d.slice(1);
  if (d.startsWith("0044")) d = "0" + d.slice(4);
  if (d.startsWith("00")) kind = 1;
  else if (d.startsWith("0") && d.length >= 10 && d.length <= 11) kind = 0;
  else kind = 2;
  return [d, kind];
}

function checkDigit(digits) {
  let sum = 0, w = 2;
  for (let i = digits.length - 1; i >= 0; i--) {
    sum += (digits.charCodeAt(i) - 48) * w;
    w++;
    if (w > 7) w = 2;
  }
  const r = 11 - sum % 11;
  if (r === 11) return "0";
  else if (r === 10) return "X";
  else return String(r);
}

function grouped(d) {
  if (d.startsWith("02")) return d.slice(0, 3) + " " + d.slice(3, 7) + " " + d.slice(7);
  else return d.slice(0, 5) + " " + d.slice(5);
}

let s = 11, h = 0;
const counts = [0, 0, 0];
for (let i = 1; i <= 40000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const area = String(1100 + s % 8800);
  const line = padded((s * 17) % 1000000, 6);
  let raw;
  switch (s % 6) {
    case 0: raw = "+44 " + area + " " + line; break;
    case 1: raw = "0044-" + area + "-" + line; break;
    case 2: raw = "(0" + area + ") " + line.slice(0, 3) + " " + line.slice(3); break;
    case 3: raw = "0" + area + "." + line; break;
    case 4: raw = "+33 1 " + line; break;
    default: raw = area + line;
  }
  const [nat, kind] = normalise(raw);
  counts[kind]++;
  let shown, score;
  if (kind === 0) {
    shown = grouped(nat) + "-" + checkDigit(nat);
    score = clamp(shown.length * 3 - s % 17, 10, 40);
  } else {
    shown = nat;
    score = clamp(nat.length, 0, 12);
  }
  h = (h * 31 + score + shown.length + shown.charCodeAt(shown.length - 1)) % 1000003;
}
h = (h * 31 + counts[0] * 7 + counts[1] * 3 + counts[2]) % 1000003;
console.log(h);
