// Recursion over routing data: a recursive quickselect finds the median and 90th-percentile queue wait in a copy of an array, and a recursive depth-first walk of a routing tree (first-child and next-sibling indexes in arrays) lists every leaf's path length and hop count.
function quickSelect(a, lo, hi, k) {
  if (lo === hi) return a[lo];
  const mid = Math.floor((lo + hi) / 2);
  const pivot = a[mid];
  a[mid] = a[hi];
  a[hi] = pivot;
  let store = lo;
  for (let i = lo; i < hi; i++) {
    if (a[i] < pivot) {
      const t = a[i];
      a[i] = a[store];
      a[store] = t;
      store++;
    }
  }
  a[hi] = a[store];
  a[store] = pivot;
  if (k === store) return pivot;
  if (k < store) return quickSelect(a, lo, store - 1, k);
  return quickSelect(a, store + 1, hi, k);
}

const nNodes = 3000;
const firstChild = new Array(nNodes).fill(-1);
const nextSibling = new Array(nNodes).fill(-1);
const hopCost = new Array(nNodes).fill(0);
const pathLen = new Array(nNodes).fill(0);
let leaves = 0, maxDepth = 0;

function walk(node, depth, dist) {
  let c = firstChild[node];
  if (c === -1) {
    pathLen[leaves++] = dist;
    if (depth > maxDepth) maxDepth = depth;
    return;
  }
  while (c !== -1) {
    walk(c, depth + 1, dist + hopCost[c]);
    c = nextSibling[c];
  }
}

const waits = [];
let seed = 17;
for (let i = 0; i <= 300; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  waits.push(Math.floor(seed / 8) % 600);
}
let h = 0;
for (let trial = 1; trial <= 1500; trial++) {
  seed = (seed * 1103 + 12345) % 65536;
  waits[seed % 301] = Math.floor(seed / 8) % 600;
  const work = waits.slice();
  const med = quickSelect(work, 0, 300, 150);
  const p90 = quickSelect(work, 0, 300, 270);
  h = (h * 31 + med * 7 + p90) % 1000003;
}

for (let i = 1; i < nNodes; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  const p = Math.floor(i / 2) + Math.floor(seed / 4) % Math.floor((i + 1) / 2);
  hopCost[i] = 1 + Math.floor(seed / 64) % 9;
  nextSibling[i] = firstChild[p];
  firstChild[p] = i;
}
let total = 0;
for (let round = 1; round <= 160; round++) {
  hopCost[round * 37 % nNodes] = 1 + round % 9;
  leaves = 0;
  maxDepth = 0;
  walk(0, 0, 0);
  total = 0;
  for (let i = 0; i < leaves; i++) {
    total += pathLen[i];
    h = (h * 31 + pathLen[i]) % 1000003;
  }
  h = (h * 31 + leaves + maxDepth + total % 1000) % 1000003;
}
console.log(h + " " + leaves + " " + maxDepth + " " + total);
