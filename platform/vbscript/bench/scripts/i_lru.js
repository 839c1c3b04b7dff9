// A cache of caller look-ups: each incoming number (text) is looked up in a Dictionary of cached entries holding its slot, a hit refreshes the slot's stamp in a recency array, a miss works out the caller's profile digit by digit and, when the cache is full, evicts the least recently used slot found by scanning the stamps (Remove, then Add); hits, misses and the profiles are counted and hashed.
"use strict";
const SLOTS = 48, CALLERS = 600;
const numbers = new Array(CALLERS), slotKey = new Array(SLOTS), slotValue = new Array(SLOTS);
const stamp = new Array(SLOTS).fill(0);

function profile(number) {
  let t = 0;
  for (let k = 0; k < number.length; k++) {
    t = (t * 7 + number.charCodeAt(k) - 48) % 9973;
  }
  return t;
}

function oldestSlot() {
  let best = 0;
  for (let k = 1; k < SLOTS; k++) {
    if (stamp[k] < stamp[best]) best = k;
  }
  return best;
}

const cache = new Map();
for (let i = 0; i < CALLERS; i++) {
  numbers[i] = "0161" + String(4000000 + i * 3571);
}
let seed = 21, hits = 0, misses = 0, h = 0;
for (let tick = 1; tick <= 300000; tick++) {
  seed = (seed * 1103 + 12345) % 65536;
  let pick;
  if (seed % 8 < 5) pick = Math.floor(seed / 8) % 40;
  else pick = Math.floor(seed / 8) % CALLERS;
  const key = numbers[pick];
  let slot;
  if (cache.has(key)) {
    hits++;
    slot = cache.get(key);
  } else {
    misses++;
    if (cache.size < SLOTS) {
      slot = cache.size;
    } else {
      slot = oldestSlot();
      cache.delete(slotKey[slot]);
    }
    cache.set(key, slot);
    slotKey[slot] = key;
    slotValue[slot] = profile(key);
  }
  stamp[slot] = tick;
  h = (h * 31 + slotValue[slot]) % 1000003;
}
console.log(hits + " " + misses + " " + cache.size + " " + h);
