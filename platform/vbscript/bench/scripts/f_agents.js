// Agents with skills answer calls from a ring-buffer queue: the queue's size sits behind Property Get/Let and its methods call each other through Me, agents are made with New in a loop and kept in an array, each holding a Skill object, and every call goes to the best-scored free agent.
"use strict";
class Skill {
  constructor() { this.mLevel = 0; }
  get level() { return this.mLevel; }
  set level(v) {
    if (v < 1) this.mLevel = 1;
    else if (v > 9) this.mLevel = 9;
    else this.mLevel = v;
  }
  covers(need) { return this.mLevel >= need; }
}

class PhoneCall {
  constructor() { this.number = 0; this.need = 0; this.length = 0; this.arrived = 0; }
}

class Agent {
  constructor() { this.id = 0; this.mSkill = null; this.busyUntil = 0; this.mHandled = 0; this.mTalk = 0; }
  init(n, lvl) {
    this.id = n;
    this.mSkill = new Skill();
    this.mSkill.level = lvl;
    this.busyUntil = 0; this.mHandled = 0; this.mTalk = 0;
  }
  get skill() { return this.mSkill; }
  get handled() { return this.mHandled; }
  get talk() { return this.mTalk; }
  isFree(t) { return this.busyUntil <= t; }
  score(c, t) {
    if (!this.isFree(t)) return -1;
    else if (!this.mSkill.covers(c.need)) return -1;
    else return 100 - (this.mSkill.level - c.need) * 10 - this.mHandled % 7;
  }
  addTalk(n) { this.mTalk += n; }
  take(c, t) {
    this.busyUntil = t + c.length;
    this.mHandled++;
    this.addTalk(c.length);
    if (this.mHandled % 25 === 0) this.mSkill.level = this.mSkill.level + 1;
  }
}

class CallRing {
  constructor() { this.buf = []; this.head = 0; this.mCount = 0; this.cap = 0; this.mDropped = 0; }
  get capacity() { return this.cap; }
  set capacity(n) {
    this.buf = new Array(n).fill(null);
    this.cap = n; this.head = 0; this.mCount = 0;
  }
  get count() { return this.mCount; }
  get dropped() { return this.mDropped; }
  isFull() { return this.mCount === this.cap; }
  get front() { return this.buf[this.head]; }
  pop() {
    const c = this.buf[this.head];
    this.buf[this.head] = null;
    this.head = (this.head + 1) % this.cap;
    this.mCount--;
    return c;
  }
  dropOldest() {
    this.pop();
    this.mDropped++;
  }
  push(c) {
    if (this.isFull()) this.dropOldest();
    this.buf[(this.head + this.mCount) % this.cap] = c;
    this.mCount++;
  }
}

const NAGENTS = 16;
const agents = [];
for (let i = 0; i < NAGENTS; i++) {
  agents[i] = new Agent();
  agents[i].init(i, 1 + i % 6);
}
const q = new CallRing();
q.capacity = 12;
let s = 7, h = 0, served = 0, waited = 0;
for (let t = 1; t <= 40000; t++) {
  s = (s * 1103 + 12345) % 65536;
  if (s % 3 !== 0) {
    const c = new PhoneCall();
    c.number = s; c.need = 1 + s % 5; c.length = 6 + s % 41; c.arrived = t;
    q.push(c);
  }
  while (q.count > 0) {
    const c = q.front;
    let best = -1, bestScore = -1;
    for (let i = 0; i < NAGENTS; i++) {
      const sc = agents[i].score(c, t);
      if (sc > bestScore) { bestScore = sc; best = i; }
    }
    if (best < 0) break;
    q.pop();
    agents[best].take(c, t);
    waited += t - c.arrived;
    served++;
    h = (h * 31 + best * 7 + c.need) % 1000003;
  }
}
for (let i = 0; i < NAGENTS; i++) {
  h = (h * 31 + agents[i].handled + agents[i].talk % 1000 + agents[i].skill.level) % 1000003;
}
h = (h * 31 + served) % 1000003;
h = (h * 31 + q.dropped) % 1000003;
h = (h * 31 + waited % 1000003) % 1000003;
console.log(h);
