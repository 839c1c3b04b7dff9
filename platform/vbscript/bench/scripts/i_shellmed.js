// Call records sorted by a Shell sort inside a function with locals: parallel arrays of durations and caller numbers put in order of duration, then number, over a fixed gap sequence; the function hands back the median and (ByRef) the 90th percentile, and each batch's order is checked and hashed.
"use strict";
const gaps = [701, 301, 132, 57, 23, 10, 4, 1];

function sortByDuration(dur, num, n) {
  for (const gap of gaps) {
    for (let i = gap; i < n; i++) {
      const td = dur[i], tn = num[i];
      let j = i;
      while (j >= gap) {
        const d = dur[j - gap];
        if (d < td) break;
        if (d === td && num[j - gap] < tn) break;
        dur[j] = d;
        num[j] = num[j - gap];
        j -= gap;
      }
      dur[j] = td;
      num[j] = tn;
    }
  }
  return [dur[Math.floor((n - 1) / 2)], dur[Math.floor((n * 9) / 10)]];
}

let s = 7, h = 0, bad = 0;
for (let r = 1; r <= 120; r++) {
  const n = 1500 + (r % 8) * 60;
  const dur = new Array(n), num = new Array(n);
  for (let i = 0; i < n; i++) {
    s = (s * 1103 + 12345) % 65536;
    dur[i] = (Math.floor(s / 4) % 300) + (s % 7) * (s % 5) * 20;
    s = (s * 1103 + 12345) % 65536;
    num[i] = 4410000 + s;
  }
  const [med, p90] = sortByDuration(dur, num, n);
  for (let i = 1; i < n; i++) {
    if (dur[i - 1] > dur[i]) {
      bad++;
    } else if (dur[i - 1] === dur[i] && num[i - 1] > num[i]) {
      bad++;
    }
    h = (h * 31 + (num[i] % 1000)) % 1000003;
  }
  h = (h * 7 + med * 1000 + p90) % 1000003;
}
console.log(h + " " + bad);
