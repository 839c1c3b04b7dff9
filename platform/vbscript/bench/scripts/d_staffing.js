// Staffing a contact centre week by half-hour slots: offered traffic in a day-by-slot table from call counts and handling times, agents per slot from the Erlang B recursion until blocking falls under target, paid by a grade-by-slot pay table, with weekly cost and peak occupancy.
const TARGET = 0.01;
const traffic = [], need = [], pay = [];
for (let d = 0; d < 7; d++) { traffic.push(new Array(48).fill(0)); need.push(new Array(48).fill(0)); }
for (let g = 0; g < 3; g++) pay.push(new Array(48).fill(0));
for (let t = 0; t < 48; t++) {
  pay[0][t] = 11.5 + (t % 16) * 0.25;
  if (t < 14 || t > 41) pay[0][t] = pay[0][t] + 2.75;
  pay[1][t] = pay[0][t] * 1.25;
  pay[2][t] = pay[0][t] * 1.5;
}
let h = 0;
for (let w = 1; w <= 1500; w++) {
  for (let d = 0; d < 7; d++) {
    for (let t = 0; t < 48; t++) {
      let calls = 5 + ((w * 7 + d * 48 + t) * 37) % 113;
      if (t >= 16 && t < 36) calls = calls * 3;
      const aht = 180 + (t % 7) * 15 + w % 5;
      traffic[d][t] = calls * aht / 1800;
    }
  }
  let cost = 0, best = 0;
  for (let d = 0; d < 7; d++) {
    const grade = d >= 5 ? 2 : d % 2;
    for (let t = 0; t < 48; t++) {
      const a = traffic[d][t];
      let b = 1, n = 0;
      while (b > TARGET) {
        n++;
        b = a * b / (n + a * b);
      }
      need[d][t] = n;
      cost = cost + n * pay[grade][t] * 0.5;
      const occ = a / n;
      if (occ > best) best = occ;
    }
  }
  for (let d = 1; d < 7; d++) {
    for (let t = 0; t < 48; t++) {
      if (need[d][t] > need[d - 1][t]) cost = cost + (need[d][t] - need[d - 1][t]) * 1.75;
    }
  }
  h = (h * 31 + Math.floor(cost * 100) % 1000003 + Math.floor(best * 1000)) % 1000003;
}
console.log(h);
