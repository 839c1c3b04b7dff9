// Callers in queues of a class: a CallQueue keeps Caller objects in a circular array behind enqueue, dequeue and peek methods and count and isEmpty getters; callers carry a checked priority setter and a wait getter, and Agent objects serve several queues through the queues' methods, taking the waiting caller of highest priority.
let clock = 0;

class Caller {
  constructor() { this.id = 0; this._priority = 0; this.arrived = 0; }
  arrive(id, priority) {
    this.id = id;
    this.priority = priority;
    this.arrived = clock;
  }
  get priority() { return this._priority; }
  set priority(p) {
    if (p < 1) p = 1;
    if (p > 9) p = 9;
    this._priority = p;
  }
  get wait() { return clock - this.arrived; }
}

class CallQueue {
  constructor(size) {
    this.slots = new Array(size).fill(null);
    this.head = 0; this.n = 0; this.size = size; this.refused = 0; this.served = 0;
  }
  get count() { return this.n; }
  get isEmpty() { return this.n === 0; }
  enqueue(c) {
    if (this.n === this.size) {
      this.refused++;
      return false;
    }
    this.slots[(this.head + this.n) % this.size] = c;
    this.n++;
    return true;
  }
  peek() { return this.slots[this.head]; }
  dequeue() {
    const c = this.slots[this.head];
    this.slots[this.head] = null;
    this.head = (this.head + 1) % this.size;
    this.n--;
    this.served++;
    return c;
  }
}

class Agent {
  constructor() { this.freeAt = 0; this.handled = 0; this.talkTime = 0; this.waitSum = 0; }
  isFree() { return this.freeAt <= clock; }
  serve(queues) {
    let best = -1, bestScore = -1;
    for (let i = 0; i < queues.length; i++) {
      const q = queues[i];
      if (!q.isEmpty) {
        const score = q.peek().priority * 100 + q.peek().wait;
        if (score > bestScore) {
          bestScore = score; best = i;
        }
      }
    }
    if (best < 0) return 0;
    const c = queues[best].dequeue();
    this.waitSum += c.wait;
    this.handled++;
    this.freeAt = clock + 4 + (c.id * 7 + clock) % 13;
    this.talkTime += this.freeAt - clock;
    return c.id;
  }
}

const queues = [], agents = [];
for (let i = 0; i < 4; i++) queues.push(new CallQueue(8 + i * 4));
for (let i = 0; i < 5; i++) agents.push(new Agent());
let seed = 7, nextId = 0, h = 0;
for (clock = 1; clock <= 150000; clock++) {
  seed = (seed * 1229 + 7) % 65536;
  if (seed % 10 < 4 + Math.floor(clock / 1000) % 3) {
    const c = new Caller();
    nextId++;
    c.arrive(nextId, Math.floor(seed / 8) % 12 - 1);
    queues[Math.floor(seed / 128) % 4].enqueue(c);
  }
  for (let i = 0; i < 5; i++) {
    if (agents[i].isFree()) {
      const served = agents[i].serve(queues);
      if (served > 0) h = (h * 31 + served * (i + 1)) % 1000003;
    }
  }
}
let waiting = 0;
for (const q of queues) {
  waiting += q.count;
  h = (h * 31 + q.refused * 7 + q.served) % 1000003;
}
for (const a of agents) {
  h = (h * 31 + a.handled + a.talkTime * 3 + a.waitSum) % 1000003;
}
console.log(waiting + " " + h);
