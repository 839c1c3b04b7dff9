// Caller profiles: Caller objects kept in a Dictionary by phone number, looked up for each call (or made and added when new), their calls, minutes, tier and last menu choice updated, and every so often the profiles walked with For Each over the Items to count tiers and minutes.
class Caller {
  constructor(number) {
    this.number = number;
    this.calls = 0;
    this.minutes = 0;
    this.tier = 0;
    this.lastChoice = "";
    this.blocked = false;
  }

  addCall(mins, choice) {
    this.calls++;
    this.minutes += mins;
    this.lastChoice = choice;
    if (this.calls % 8 === 0 && this.tier < 3) this.tier++;
  }

  averageMinutes() {
    if (this.calls === 0) return 0;
    return Math.floor(this.minutes / this.calls);
  }
}

const profiles = new Map();
let seed = 9, created = 0, h = 0, blocked = 0;
for (let i = 0; i < 500; i++) {
  const c = new Caller("0161" + (3000000 + i * 3));
  profiles.set(c.number, c);
  created++;
}
for (let i = 1; i <= 300000; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  const num = "0161" + (3000000 + Math.floor(seed / 16) % 2000);
  seed = (seed * 1103 + 12345) % 65536;
  const mins = Math.floor(seed / 8) % 30 + 1;
  const choice = "12349".substr(Math.floor(seed / 256) % 5, 1);
  let c;
  if (profiles.has(num)) {
    c = profiles.get(num);
  } else {
    c = new Caller(num);
    profiles.set(num, c);
    created++;
  }
  if (c.blocked) {
    blocked++;
  } else {
    c.addCall(mins, choice);
    if (choice === "9" && c.averageMinutes() < 3) c.blocked = true;
  }
  if (i % 3000 === 0) {
    let gold = 0, busy = 0, talk = 0;
    for (const item of profiles.values()) {
      if (item.tier >= 2) gold++;
      if (item.lastChoice === "2") busy++;
      talk += item.minutes;
    }
    h = (h * 31 + gold * 7 + busy * 3 + talk) % 1000003;
  }
}
console.log(h + " " + profiles.size + " " + created + " " + blocked);
