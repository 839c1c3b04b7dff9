// Heap sort of pseudo-random arrays; each sorted array is checked and hashed.
function makeData(n, seed) {
  const a = new Array(n);
  let s = seed;
  for (let i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536;
    a[i] = s;
  }
  return a;
}

function siftDown(a, start, last) {
  let root = start;
  while (root * 2 + 1 <= last) {
    let child = root * 2 + 1;
    if (child < last) {
      if (a[child] < a[child + 1]) child = child + 1;
    }
    if (a[root] < a[child]) {
      const tmp = a[root]; a[root] = a[child]; a[child] = tmp;
      root = child;
    } else {
      break;
    }
  }
}

function heapSort(a) {
  const n = a.length;
  let start = Math.floor((n - 2) / 2);
  while (start >= 0) {
    siftDown(a, start, n - 1);
    start = start - 1;
  }
  let last = n - 1;
  while (last > 0) {
    const tmp = a[0]; a[0] = a[last]; a[last] = tmp;
    last = last - 1;
    siftDown(a, 0, last);
  }
}

function checksum(a) {
  let h = 0, bad = 0;
  for (let i = 0; i < a.length; i++) {
    if (i > 0) {
      if (a[i - 1] > a[i]) bad = bad + 1;
    }
    h = (h * 31 + a[i]) % 1000003;
  }
  return h + bad * 7;
}

let total = 0;
for (let r = 1; r <= 200; r++) {
  const data = makeData(1000 + r, r);
  heapSort(data);
  total = (total + checksum(data)) % 1000003;
}
console.log(total);
