// Calls held in a linked list ordered by priority: call objects come from a factory function that reuses finished ones, agents take the best-scored call found by walking the list, bill it through the call's own methods and hand it back, and calls waiting too long are dropped.
class CallRec {
  init(num, prio, t) {
    this.number = num;
    this.priority = prio;
    this.arrived = t;
    this.talk = 0;
    this.nextCall = null;
  }
  waited(now) { return now - this.arrived; }
  score(now) { return this.priority * 20 + this.waited(now); }
  cost() { return Math.floor((this.talk + 59) / 60) * (5 + this.priority * 2); }
}

class CallList {
  constructor() {
    this.head = null;
    this.count = 0;
  }
  push(c) {
    c.nextCall = this.head;
    this.head = c;
    this.count++;
  }
  pop() {
    const c = this.head;
    this.head = c.nextCall;
    this.count--;
    return c;
  }
  insert(c) {
    let prev = null, cur = this.head;
    while (cur !== null) {
      if (cur.priority < c.priority) break;
      prev = cur;
      cur = cur.nextCall;
    }
    c.nextCall = cur;
    if (prev === null) this.head = c; else prev.nextCall = c;
    this.count++;
  }
  unlink(prev, cur) {
    if (prev === null) this.head = cur.nextCall; else prev.nextCall = cur.nextCall;
    this.count--;
  }
  takeBest(now) {
    let prev = null, cur = this.head, best = null, bestPrev = null, top = -1;
    while (cur !== null) {
      const sc = cur.score(now);
      if (sc > top) {
        top = sc;
        best = cur;
        bestPrev = prev;
      }
      prev = cur;
      cur = cur.nextCall;
    }
    this.unlink(bestPrev, best);
    return best;
  }
  dropOlder(now, limit, pool) {
    let prev = null, cur = this.head, n = 0;
    while (cur !== null) {
      const nxt = cur.nextCall;
      if (cur.waited(now) > limit) {
        this.unlink(prev, cur);
        pool.push(cur);
        n++;
      } else {
        prev = cur;
      }
      cur = nxt;
    }
    return n;
  }
}

class Agent {
  constructor() {
    this.busy = 0;
    this.handled = 0;
    this.earned = 0;
    this.call = null;
  }
  take(c, now) {
    this.call = c;
    this.busy = c.priority + c.number % 5 + 1;
    this.handled++;
    return c.waited(now);
  }
  tick() { this.busy--; }
  finish() {
    const c = this.call;
    c.talk = (c.number % 7 + 1) * 45 + this.busy;
    this.earned += c.cost();
    this.call = null;
    return c;
  }
}

function makeCall(pool, num, prio, t) {
  const c = pool.count > 0 ? pool.pop() : new CallRec();
  c.init(num, prio, t);
  return c;
}

const queue = new CallList(), pool = new CallList();
const agents = [];
for (let a = 0; a < 4; a++) agents.push(new Agent());
let s = 5, h = 0, dropped = 0;
for (let t = 1; t <= 200000; t++) {
  s = (s * 1103 + 12345) % 65536;
  if (s % 3 !== 0) queue.insert(makeCall(pool, 10000 + s, s % 4, t));
  for (const ag of agents) {
    if (ag.busy > 0) {
      ag.tick();
      if (ag.busy === 0) pool.push(ag.finish());
    } else if (queue.count > 0) {
      h = (h * 31 + ag.take(queue.takeBest(t), t)) % 1000003;
    }
  }
  if (t % 50 === 0) dropped += queue.dropOlder(t, 40, pool);
}
for (const ag of agents) h = (h * 31 + ag.earned + ag.handled) % 1000003;
console.log((h + dropped * 7 + queue.count + pool.count) % 1000003);
