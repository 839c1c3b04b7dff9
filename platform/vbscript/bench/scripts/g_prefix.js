// A trunk routing table: each dialled number is matched to its longest known prefix by trying Left(number, k) for k from its whole length down to one in a Dictionary of prefixes to trunk names, unmatched calls go to a default trunk, and calls and digits are counted per trunk in a second Dictionary.
"use strict";
const routes = new Map([
  ["0", "NATIONAL"], ["00", "INTL"], ["01", "LANDLINE"], ["07", "MOBILE"],
  ["0800", "FREEPHONE"], ["09", "PREMIUM"], ["999", "EMERGENCY"], ["112", "EMERGENCY"],
]);
const counts = new Map(), digits = new Map();
for (let i = 1; i <= 300; i++) {
  let pre = String(100 + (i * 7919) % 900);
  if (i % 3 === 0) pre = "0" + pre;
  if (i % 5 === 0) pre = "00" + pre.substring(0, 2);
  if (!routes.has(pre)) routes.set(pre, "TRUNK" + (i % 23));
}
let s = 21, h = 0;
for (let i = 1; i <= 120000; i++) {
  s = (s * 1103 + 12345) % 65536;
  let num;
  switch (s % 4) {
    case 0: num = "0" + String(s * 13 + 1000); break;
    case 1: num = "00" + String(s % 997) + String(s); break;
    case 2: num = String(s); break;
    default: num = "07" + String(s * 7 + 100000);
  }
  let trunk = "DEFAULT";
  for (let k = num.length; k >= 1; k--) {
    const pre = num.substring(0, k);
    if (routes.has(pre)) {
      trunk = routes.get(pre);
      break;
    }
  }
  if (counts.has(trunk)) {
    counts.set(trunk, counts.get(trunk) + 1);
    digits.set(trunk, digits.get(trunk) + num.length);
  } else {
    counts.set(trunk, 1);
    digits.set(trunk, num.length);
  }
}
for (const [trunk, c] of counts) {
  h = (h + (trunk.length * 7 + trunk.charCodeAt(trunk.length - 1)) * c + digits.get(trunk) % 1009) % 1000003;
}
h = (h * 31 + counts.size) % 1000003;
console.log(h);
