// Telephone lines as objects: a Line class whose Property Let State accepts only the moves a line can make (idle, ringing, talking, held) and counts the refused ones, Property Get reports it, and a collection class wrapping a growing array with Add, Item and Count holds each shift's lines, made with New in a loop and walked by a Sub.
"use strict";
const IDLE = 0, RINGING = 1, TALKING = 2, HELD = 3;

class Line {
  constructor() { this.mState = IDLE; this.mRefused = 0; this.mCalls = 0; this.number = 0; this.talkTime = 0; }
  get state() { return this.mState; }
  set state(v) {
    const st = this.mState;
    let ok;
    switch (st) {
      case IDLE: ok = v === RINGING; break;
      case RINGING: ok = v === TALKING || v === IDLE; break;
      case TALKING: ok = v === HELD || v === IDLE; break;
      case HELD: ok = v === TALKING || v === IDLE; break;
      default: ok = false;
    }
    if (ok) {
      if (v === TALKING && st === RINGING) this.mCalls++;
      this.mState = v;
    } else {
      this.mRefused++;
    }
  }
  get refused() { return this.mRefused; }
  get calls() { return this.mCalls; }
}

class LineList {
  constructor() { this.items = []; }
  add(ln) { this.items.push(ln); }
  item(i) { return this.items[i]; }
  get count() { return this.items.length; }
}

let s = 9;

function tick(list) {
  for (let i = 0; i < list.count; i++) {
    const ln = list.item(i);
    s = (s * 1103 + 12345) % 65536;
    ln.state = s % 4;
    if (ln.state === TALKING) ln.talkTime += s % 30;
  }
}

let h = 0;
for (let shift = 1; shift <= 1000; shift++) {
  const lines = new LineList();
  for (let i = 1; i <= 40 + shift % 25; i++) {
    const ln = new Line();
    ln.number = 2000 + i;
    lines.add(ln);
  }
  for (let t = 1; t <= 12; t++) tick(lines);
  let busy = 0, refused = 0, calls = 0;
  for (let i = 0; i < lines.count; i++) {
    const ln = lines.item(i);
    if (ln.state === TALKING) busy++;
    refused += ln.refused;
    calls += ln.calls;
    h = (h * 31 + ln.number % 100 + ln.talkTime) % 1000003;
  }
  h = (h * 31 + busy * 7 + refused + calls) % 1000003;
}
console.log(h);
