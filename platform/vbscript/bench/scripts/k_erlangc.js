// Agents needed per half hour by Erlang C in Doubles: each slot's traffic from its calls and handling time, the chance to wait from a sum of terms built by multiplying (no factorials), agents added in a loop until 80% are answered in 20 s (with exp), then the average speed of answer and occupancy summed per day.
const TARGET = 0.8;
const ANSWER_SECS = 20;

function waitChance(a, n) {
  let term = 1, sum = 0, k = 0;
  while (k < n) {
    sum += term;
    k++;
    term = term * a / k;
  }
  const top = term * n / (n - a);
  return top / (sum + top);
}

let h = 0, staffSum = 0;
for (let day = 1; day <= 1500; day++) {
  let asaDay = 0, occPeak = 0;
  for (let slot = 0; slot <= 47; slot++) {
    let calls = 20 + ((day * 13 + slot * 29) * 37) % 97;
    if (slot >= 16 && slot < 36) calls = calls * 3;
    const aht = 180 + (slot % 5) * 20 + day % 7;
    const a = calls * aht / 1800;
    let n = Math.floor(a) + 1;
    let pw;
    for (;;) {
      pw = waitChance(a, n);
      const sl = 1 - pw * Math.exp(-(n - a) * ANSWER_SECS / aht);
      if (sl >= TARGET) break;
      n++;
    }
    const asa = pw * aht / (n - a);
    const occ = a / n;
    staffSum += n;
    asaDay += asa * calls;
    if (occ > occPeak) occPeak = occ;
    h = (h * 31 + n * 7 + Math.floor(asa * 100) + Math.floor(occ * 1000)) % 1000003;
  }
  h = (h * 31 + Math.floor(asaDay) + Math.floor(occPeak * 10000)) % 1000003;
}
console.log(staffSum + " " + h);
