// Word frequencies of the menu prompts' texts: each prompt is put together from phrases, a caller's reference and balance, its punctuation removed and its words lower-cased as keys, counted in a Map with the prompt each word was first heard in, and the commonest word and a hash over all keys found by walking the keys.
"use strict";
const openers = ["Welcome to", "Thank you for calling", "You have reached", "Hello and welcome to"];
const companies = ["City Gas", "Northern Water", "Acme Telecom", "The Council", "Harbour Bank"];
const topics = ["billing", "a New Account", "Technical Support", "payments", "our Opening Hours", "moving home", "a meter reading"];
const numbers = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"];
const closers = ["Please listen carefully, as our options have changed.", "To hear these options again, press star.",
  "Calls may be recorded for training!", "Otherwise, please hold.", "Did you know you can pay online?"];

function promptText(s) {
  return openers[s % 4] + " " + companies[Math.floor(s / 4) % 5] + ". Your reference is REF" + (s % 700) +
    ", and your balance is " + (s % 90) + " pounds. For " + topics[s % 7] + ", press " + numbers[s % 10] +
    ". For " + topics[Math.floor(s / 7) % 7] + ", press " + numbers[Math.floor(s / 3) % 10] + ". " + closers[Math.floor(s / 5) % 5];
}

function wordsOf(text) {
  return text.toLowerCase().replace(/[,.!?]/g, "").split(" ");
}

const freq = new Map(), firstSeen = new Map();
let s = 17, total = 0;
for (let i = 1; i <= 20000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const words = wordsOf(promptText(s));
  for (const w of words) {
    const f = freq.get(w);
    if (f !== undefined) {
      freq.set(w, f + 1);
    } else {
      freq.set(w, 1);
      firstSeen.set(w, i);
    }
  }
  total += words.length;
}
let best = "", bestN = 0, h = 0;
for (const [k, f] of freq) {
  if (f > bestN || (f === bestN && k < best)) {
    best = k; bestN = f;
  }
  h = (h + f * k.length + firstSeen.get(k) * k.charCodeAt(0)) % 1000003;
}
h = (h * 31 + freq.size) % 1000003;
h = (h * 31 + total) % 1000003;
h = (h * 31 + bestN * best.length) % 1000003;
console.log(h + " " + best);
