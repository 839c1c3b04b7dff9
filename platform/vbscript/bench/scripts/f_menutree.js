// A voice menu tree held in arrays (first child, next sibling, prompt length): its depth and the listening time over every path found by recursion, then the ways a caller can key a total from keys of limited value counted by a recursion memoised in a Map.
"use strict";
const NNODES = 4000;
const firstChild = new Array(NNODES), nextSib = new Array(NNODES), promptLen = new Array(NNODES);
let memo;

function buildTree(seed) {
  let s = seed;
  for (let i = 0; i < NNODES; i++) {
    firstChild[i] = -1; nextSib[i] = -1;
  }
  promptLen[0] = 3;
  for (let i = 1; i < NNODES; i++) {
    s = (s * 1103 + 12345) % 65536;
    const p = s % i;
    nextSib[i] = firstChild[p];
    firstChild[p] = i;
    promptLen[i] = 2 + s % 7;
  }
}

function depth(n) {
  let best = 0;
  let c = firstChild[n];
  while (c >= 0) {
    const d = depth(c);
    if (d > best) best = d;
    c = nextSib[c];
  }
  return best + 1;
}

function pathTime(n, soFar) {
  const here = soFar + promptLen[n];
  let c = firstChild[n];
  if (c < 0) return here;
  let total = 0;
  while (c >= 0) {
    total = (total + pathTime(c, here)) % 1000003;
    c = nextSib[c];
  }
  return total;
}

function ways(n, k) {
  if (n === 0) return 1;
  if (n < 0 || k === 0) return 0;
  const key = n * 16 + k;
  let r = memo.get(key);
  if (r === undefined) {
    r = (ways(n, k - 1) + ways(n - k, k)) % 1000003;
    memo.set(key, r);
  }
  return r;
}

let h = 0;
for (let round = 1; round <= 80; round++) {
  buildTree(round * 7);
  h = (h * 31 + depth(0)) % 1000003;
  h = (h * 31 + pathTime(0, 0)) % 1000003;
}
for (let round = 1; round <= 800; round++) {
  memo = new Map();
  h = (h * 31 + ways(60 + round % 90, 3 + round % 9)) % 1000003;
  h = (h * 31 + memo.size) % 1000003;
}
console.log(h);
