// Free seats of a contact centre floor grouped into teams: a recursive flood over a grid of busy and free seats finds each group of neighbouring free seats, its size and its leftmost column, floor after floor.
const W = 30, H = 20;
const seat = [];
for (let x = 0; x <= W + 1; x++) seat.push(new Array(H + 2).fill(0));
let minX = 0;

function flood(x, y) {
  if (seat[x][y] !== 0) return 0;
  seat[x][y] = 2;
  if (x < minX) minX = x;
  let n = 1 + flood(x + 1, y) + flood(x - 1, y);
  n = n + flood(x, y + 1) + flood(x, y - 1);
  return n;
}

function floor(seed) {
  let s = seed;
  for (let x = 0; x <= W + 1; x++) {
    for (let y = 0; y <= H + 1; y++) {
      if (x === 0 || y === 0 || x === W + 1 || y === H + 1) {
        seat[x][y] = 1;
      } else {
        s = (s * 1103 + 12345) % 65536;
        seat[x][y] = Math.floor(s / 8) % 100 < 42 ? 1 : 0;
      }
    }
  }
  let groups = 0, largest = 0, h = 0;
  for (let y = 1; y <= H; y++) {
    for (let x = 1; x <= W; x++) {
      if (seat[x][y] === 0) {
        minX = x;
        const size = flood(x, y);
        groups++;
        if (size > largest) largest = size;
        h = (h * 31 + size * 37 + minX) % 1000003;
      }
    }
  }
  return (h + groups * 101 + largest) % 1000003;
}

let total = 0;
for (let f = 1; f <= 600; f++) total = (total * 7 + floor(f)) % 1000003;
console.log(total);
