// A dialling plan checked by recursion: each dialled string is matched against patterns such as "0[1-9]XXXXXXXX", "*7X#" and "9[0-8]." by a recursive Match(pattern, pi, number, ni) that backtracks over "." (one or more of anything), with X any digit, Z any of 1-9, N any of 2-9 and [..] a class of digits and ranges; the first rule matching each number routes it, and every rule's matches are counted.
const plan = ["112", "999", "0[1-9]XXXXXXXX", "00Z.", "*7X#", "*[2-69]X#", "*X*XX#", "[1-4]XXX",
  "9[0-8].", "0800.", "N.5", "Z.[05]#", "[5-8]X.X", "X."];
const hits = new Array(plan.length).fill(0);
const digits = "0123456789";

function inClass(cls, d) {
  let k = 1;
  while (k <= cls.length) {
    const c = cls.charAt(k - 1);
    if (k + 2 <= cls.length && cls.charAt(k) === "-") {
      if (d >= c && d <= cls.charAt(k + 1)) return true;
      k += 3;
    } else {
      if (d === c) return true;
      k += 1;
    }
  }
  return false;
}

function match(pattern, pi, number, ni) {
  if (pi > pattern.length) return ni > number.length;
  const c = pattern.charAt(pi - 1);
  if (c === ".") {
    for (let k = ni + 1; k <= number.length + 1; k++) {
      if (match(pattern, pi + 1, number, k)) return true;
    }
    return false;
  }
  if (ni > number.length) return false;
  const d = number.charAt(ni - 1);
  if (c === "[") {
    const q = pattern.indexOf("]", pi - 1) + 1;
    if (inClass(pattern.substring(pi, q - 1), d)) return match(pattern, q + 1, number, ni + 1);
  } else if (c === "X") {
    if (d >= "0" && d <= "9") return match(pattern, pi + 1, number, ni + 1);
  } else if (c === "Z") {
    if (d >= "1" && d <= "9") return match(pattern, pi + 1, number, ni + 1);
  } else if (c === "N") {
    if (d >= "2" && d <= "9") return match(pattern, pi + 1, number, ni + 1);
  } else if (c === d) {
    return match(pattern, pi + 1, number, ni + 1);
  }
  return false;
}

let seed = 3;

function nextRandom(n) {
  seed = (seed * 1103 + 12345) % 65536;
  return Math.floor(seed / 16) % n;
}

function randomDigits(n) {
  let s = "";
  for (let k = 1; k <= n; k++) s += digits.charAt(nextRandom(10));
  return s;
}

function makeNumber() {
  switch (nextRandom(8)) {
    case 0: return "0" + randomDigits(10);
    case 1: return "*" + randomDigits(2) + "#";
    case 2: return "9" + randomDigits(nextRandom(7) + 4);
    case 3: return randomDigits(4);
    case 4: return "00" + randomDigits(nextRandom(6) + 7);
    case 5: return randomDigits(nextRandom(9) + 3) + "#";
    case 6: return "*" + randomDigits(1) + "*" + randomDigits(2) + "#";
    default: return randomDigits(nextRandom(12) + 1);
  }
}

let h = 0, unrouted = 0;
for (let i = 1; i <= 20000; i++) {
  const number = makeNumber();
  let first = -1;
  for (let j = 0; j < plan.length; j++) {
    if (match(plan[j], 1, number, 1)) {
      hits[j]++;
      if (first < 0) first = j;
    }
  }
  if (first < 0) unrouted++;
  h = (h * 31 + first + 2 + number.length) % 1000003;
}
for (let j = 0; j < plan.length; j++) h = (h * 31 + hits[j]) % 1000003;
console.log(unrouted + " " + h);
