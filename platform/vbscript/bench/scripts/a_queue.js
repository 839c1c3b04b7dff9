// A call centre: callers are objects held in ring-buffer queues by priority, free agents take the next caller, callers waiting too long hang up, and each call is charged to the caller's prepaid account.
class Account {
  constructor() { this.mBalance = 0; this.mCharged = 0; }
  open(amount) { this.mBalance = amount; this.mCharged = 0; }
  get balance() { return this.mBalance; }
  get charged() { return this.mCharged; }
  charge(amount) {
    if (amount > this.mBalance) {
      return false;
    } else {
      this.mBalance = this.mBalance - amount;
      this.mCharged = this.mCharged + amount;
      return true;
    }
  }
  topUp(amount) { this.mBalance = this.mBalance + amount; }
}

class Caller {
  constructor() { this.number = 0; this.arrived = 0; this.vip = false; this.mAccount = null; }
  get account() { return this.mAccount; }
  set account(a) { this.mAccount = a; }
}

class CallQueue {
  constructor() { this.slots = []; this.head = 0; this.tail = 0; this.mCount = 0; this.size = 0; }
  init(size) {
    this.slots = new Array(size).fill(null);
    this.size = size; this.head = 0; this.tail = 0; this.mCount = 0;
  }
  get count() { return this.mCount; }
  get front() { return this.slots[this.head]; }
  push(c) {
    if (this.mCount === this.size) {
      return false;
    } else {
      this.slots[this.tail] = c;
      this.tail = (this.tail + 1) % this.size;
      this.mCount = this.mCount + 1;
      return true;
    }
  }
  pop() {
    const c = this.slots[this.head];
    this.slots[this.head] = null;
    this.head = (this.head + 1) % this.size;
    this.mCount = this.mCount - 1;
    return c;
  }
}

class Agent {
  constructor() { this.busyUntil = 0; this.handled = 0; this.talkTime = 0; }
}

const accounts = [], agents = [];
for (let i = 0; i <= 199; i++) {
  accounts[i] = new Account();
  accounts[i].open(500 + (i * 37) % 1000);
}
for (let i = 0; i <= 5; i++) {
  agents[i] = new Agent();
}
const vipQ = new CallQueue(); vipQ.init(16);
const normalQ = new CallQueue(); normalQ.init(20);
let seed = 1, dropped = 0, abandoned = 0, refused = 0, waitSum = 0;
for (let tick = 1; tick <= 250000; tick++) {
  seed = (seed * 125 + 3) % 8191;
  if (seed % 3 !== 0) {
    const c = new Caller();
    c.number = seed % 200;
    c.arrived = tick;
    c.vip = (seed % 11 === 0);
    c.account = accounts[c.number];
    let ok;
    if (c.vip) ok = vipQ.push(c); else ok = normalQ.push(c);
    if (!ok) dropped++;
  }
  while (normalQ.count > 0) {
    if (tick - normalQ.front.arrived <= 40) break;
    normalQ.pop();
    abandoned++;
  }
  for (let i = 0; i <= 5; i++) {
    const a = agents[i];
    if (a.busyUntil <= tick) {
      let c;
      if (vipQ.count > 0) {
        c = vipQ.pop();
      } else if (normalQ.count > 0) {
        c = normalQ.pop();
      } else {
        break;
      }
      const length = 3 + (seed + i * 7) % 17;
      if (c.account.charge(length * 2)) {
        a.busyUntil = tick + length;
        a.handled = a.handled + 1;
        a.talkTime = a.talkTime + length;
        waitSum = waitSum + tick - c.arrived;
      } else {
        refused++;
        c.account.topUp(300);
      }
    }
  }
}
let check = waitSum % 1000003;
for (let i = 0; i <= 5; i++) {
  check = (check * 7 + agents[i].handled * (i + 1) + agents[i].talkTime) % 1000003;
}
for (let i = 0; i <= 199; i++) {
  check = (check * 3 + accounts[i].balance + accounts[i].charged) % 1000003;
}
console.log(dropped + " " + abandoned + " " + refused + " " + waitSum + " " + check);
