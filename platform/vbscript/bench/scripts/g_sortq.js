// Callers of a queue sorted inside a function with locals: an insertion sort of parallel arrays of caller ids, waits and priorities, highest priority first and then longest wait, each move made in all three arrays; each batch's order is checked and hashed.
"use strict";
const N = 60;
const ids = new Array(N).fill(0), waits = new Array(N).fill(0), pris = new Array(N).fill(0);

function sortQueue(qid, qwait, qpri, n) {
  let moved = 0;
  for (let i = 1; i < n; i++) {
    const id = qid[i], w = qwait[i], p = qpri[i];
    let j = i - 1;
    while (j >= 0) {
      if (qpri[j] > p) break;
      if (qpri[j] === p && qwait[j] >= w) break;
      qid[j + 1] = qid[j]; qwait[j + 1] = qwait[j]; qpri[j + 1] = qpri[j];
      j--;
      moved++;
    }
    qid[j + 1] = id; qwait[j + 1] = w; qpri[j + 1] = p;
  }
  return moved;
}

function inOrder(qwait, qpri, n) {
  for (let i = 1; i < n; i++) {
    if (qpri[i - 1] < qpri[i] || (qpri[i - 1] === qpri[i] && qwait[i - 1] < qwait[i])) return false;
  }
  return true;
}

let s = 3, h = 0, moves = 0, bad = 0;
for (let batch = 1; batch <= 3000; batch++) {
  for (let i = 0; i < N; i++) {
    s = (s * 1103 + 12345) % 65536;
    ids[i] = batch * 100 + i;
    waits[i] = s % 600;
    pris[i] = Math.floor(s / 600) % 5;
  }
  moves += sortQueue(ids, waits, pris, N);
  if (!inOrder(waits, pris, N)) bad++;
  for (let i = 0; i < N; i += 7) {
    h = (h * 31 + ids[i] % 1000 + waits[i]) % 1000003;
  }
}
h = (h * 31 + moves % 1000003) % 1000003;
h = (h * 31 + bad) % 1000003;
console.log(h);
