// Prepaid lines as objects: Property Let checks a top-up or a new tariff, Property Get works out minutes left; each call finds its line by number in a Dictionary and is charged or refused.
class PrepaidLine {
  constructor(number, balance, rate) {
    this._number = number;
    this._balance = balance;
    this._rate = rate;
    this._calls = 0;
    this._spent = 0;
  }
  get number() { return this._number; }
  get balance() { return this._balance; }
  set balance(v) {
    if (v < 0) v = 0;
    this._balance = v;
  }
  get rate() { return this._rate; }
  set rate(v) {
    if (v < 1) v = 1;
    if (v > 50) v = 50;
    this._rate = v;
  }
  get minutesLeft() { return Math.floor(this._balance / this._rate); }
  get calls() { return this._calls; }
  get spent() { return this._spent; }
  charge(secs) {
    const cost = Math.floor((secs + 59) / 60) * this._rate;
    if (cost > this._balance) return false;
    this._balance -= cost;
    this._spent += cost;
    this._calls++;
    return true;
  }
}

const lines = [], numbers = [], byNumber = new Map();
for (let i = 0; i < 200; i++) {
  numbers.push("07700" + (900000 + i * 37));
  const ln = new PrepaidLine(numbers[i], 500 + (i % 9) * 100, 5 + i % 7);
  lines.push(ln);
  byNumber.set(numbers[i], ln);
}
let s = 3, refused = 0;
for (let tick = 1; tick <= 600000; tick++) {
  s = (s * 1103 + 12345) % 65536;
  const ln = byNumber.get(numbers[s % 200]);
  if (ln.minutesLeft < 2) ln.balance = ln.balance + 300;
  if (!ln.charge(s % 400)) {
    refused++;
    ln.balance = ln.balance + 1000;
  }
  if (tick % 500 === 0) ln.rate = ln.rate + (s % 5) - 2;
}
let h = refused;
for (const ln of lines) {
  h = (h * 31 + ln.balance + ln.calls * 3 + ln.spent % 1000 + ln.rate) % 1000003;
}
console.log(String(h));
