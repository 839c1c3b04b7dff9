// Caller records sorted by a comb sort (gap shrinking by 1.3) inside a function with locals: parallel arrays of surnames and phone numbers as text put in order of surname, then number; the function hands back its count of swaps, and each batch's order is checked and hashed.
function combSort(names, nums, n) {
  let gap = n;
  let swaps = 0;
  let sorted = false;
  while (!sorted) {
    gap = Math.floor(gap / 1.3);
    if (gap <= 1) {
      gap = 1;
      sorted = true;
    }
    for (let i = 0; i < n - gap; i++) {
      const a = names[i], b = names[i + gap];
      let c = a < b ? -1 : a > b ? 1 : 0;
      if (c === 0) {
        if (nums[i + gap] < nums[i]) c = 1;
      }
      if (c > 0) {
        names[i] = b; names[i + gap] = a;
        const t = nums[i]; nums[i] = nums[i + gap]; nums[i + gap] = t;
        swaps++;
        sorted = false;
      }
    }
  }
  return swaps;
}

const surnames = ["Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies",
  "Robinson", "Wright", "Thompson", "Evans", "Walker", "White", "Roberts", "Green", "Hall", "Wood",
  "Jackson", "Clarke", "Patel", "Khan", "Lewis", "James", "Phillips", "Mason", "Mitchell", "Rose",
  "Davis", "Rodriguez", "Cox", "Alexander", "Morgan", "Moore", "Martin", "Price", "King", "Lee",
  "Baker", "Harris"];
const n = 1200;
const names = new Array(n), nums = new Array(n);
let seed = 1, bad = 0, h = 0;
for (let batch = 1; batch <= 80; batch++) {
  for (let i = 0; i < n; i++) {
    seed = (seed * 1229 + 7) % 65536;
    names[i] = surnames[Math.floor(seed / 16) % 40];
    seed = (seed * 1229 + 7) % 65536;
    nums[i] = "07" + (100000 + seed);
  }
  const swaps = combSort(names, nums, n);
  for (let i = 1; i < n; i++) {
    if (names[i - 1] > names[i]) {
      bad++;
    } else if (names[i - 1] === names[i] && nums[i] < nums[i - 1]) {
      bad++;
    }
  }
  h = (h * 31 + swaps) % 1000003;
  for (let i = 0; i < n; i += 7) {
    h = (h * 31 + names[i].length * 1000 + parseInt(nums[i].slice(-3), 10)) % 1000003;
  }
}
console.log(bad + " " + h);
