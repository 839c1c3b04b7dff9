// PINs a caller can key by moving to a neighbouring key each time: a recursive function builds each PIN's text digit by digit from a keypad adjacency table and counts and hashes the complete ones; then account tokens checked by a recursive modular power.
const neighbours = ["8", "24", "135", "26", "157", "2468", "359", "48", "5790", "68"];
let count, h;

function extend(pin, last, left) {
  if (left === 0) {
    count++;
    h = (h * 31 + parseInt(pin.slice(-4), 10)) % 1000003;
    return;
  }
  const nb = neighbours[last];
  for (let k = 0; k < nb.length; k++) {
    const d = nb[k];
    extend(pin + d, parseInt(d, 10), left - 1);
  }
}

function powmod(b, e, m) {
  if (e === 0) {
    return 1;
  } else if (e % 2 === 0) {
    const t = powmod(b, Math.floor(e / 2), m);
    return (t * t) % m;
  } else {
    return (b * powmod(b, e - 1, m)) % m;
  }
}

let total = 0;
for (let length = 4; length <= 10; length++) {
  for (let first = 0; first <= 9; first++) {
    count = 0; h = 0;
    extend(String(first), first, length - 1);
    total = (total * 7 + count * 13 + h) % 1000003;
  }
}
let th = 0;
for (let acct = 1; acct <= 60000; acct++) {
  const tok = powmod(acct % 30011, 1000 + acct % 977, 30011);
  th = (th * 17 + tok) % 1000003;
}
console.log(total + " " + th);
