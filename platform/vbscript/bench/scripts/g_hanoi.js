// Recursion at a switchboard: the moves of a Towers-of-Hanoi reshuffle counted by a recursive Sub through a ByRef counter, callers' numbers found in a sorted list by a recursive binary search, and call tokens checked by a recursive power modulo and a recursive GCD.
"use strict";
let h = 0;

function hanoi(n, src, dst, via, counter) {
  if (n === 0) return;
  hanoi(n - 1, src, via, dst, counter);
  counter.moves++;
  h = (h * 3 + src * 4 + dst) % 1000003;
  hanoi(n - 1, via, dst, src, counter);
}

function find(list, lo, hi, key) {
  if (lo > hi) return -1;
  const mid = Math.floor((lo + hi) / 2);
  if (list[mid] === key) return mid;
  else if (list[mid] < key) return find(list, mid + 1, hi, key);
  else return find(list, lo, mid - 1, key);
}

function powMod(b, e, m) {
  if (e === 0) return 1;
  let half = powMod(b, Math.floor(e / 2), m);
  half = (half * half) % m;
  if (e % 2 === 1) half = (half * b) % m;
  return half;
}

function gcd(a, b) {
  return b === 0 ? a : gcd(b, a % b);
}

let total = 0;
for (let d = 1; d <= 18; d++) {
  const counter = { moves: 0 };
  hanoi(d, 1, 3, 2, counter);
  total += counter.moves;
}
const nums = [];
for (let i = 0; i < 1000; i++) nums.push(i * 37 + i % 5);
let s = 5, hits = 0;
for (let i = 1; i <= 90000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const pos = find(nums, 0, 999, s % 37000);
  if (pos >= 0) {
    hits++;
    h = (h * 31 + pos) % 1000003;
  }
}
for (let i = 1; i <= 45000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const tok = powMod(2 + s % 1000, s, 32749);
  h = (h * 31 + tok + gcd(s + 1, i * 6)) % 1000003;
}
h = (h * 31 + total) % 1000003;
h = (h * 31 + hits) % 1000003;
console.log(h);
