// A word-pair index: words drawn from a vocabulary, each word and each pair of
// neighbouring words counted in dictionaries, then a list of queries looked up
// and the tables walked through their keys and items.
const syl = "ka lo mi re su ta ne po".split(" ");
const vocab = new Array(60);
for (let i = 0; i < 60; i++) {
  vocab[i] = syl[i % 8] + syl[Math.floor(i / 8) % 8] + syl[(i * 3) % 7];
}

const words = new Map(), pairs = new Map();
let seed = 11, prev = "";
for (let i = 1; i <= 400000; i++) {
  seed = (seed * 109 + 89) % 32749;
  const w = vocab[seed % 60];
  if (words.has(w)) {
    words.set(w, words.get(w) + 1);
  } else {
    words.set(w, 1);
  }
  if (prev !== "") {
    const key = prev + " " + w;
    if (pairs.has(key)) {
      pairs.set(key, pairs.get(key) + 1);
    } else {
      pairs.set(key, 1);
    }
  }
  prev = w;
}

let hits = 0, check = 0;
for (let i = 0; i < 200000; i++) {
  const a = vocab[i % 60], b = vocab[(i * 7) % 60];
  const key = a + " " + b;
  if (pairs.has(key)) {
    hits = hits + 1;
    check = (check + pairs.get(key) * words.get(a)) % 1000003;
  }
}

let keys = Array.from(pairs.keys());
const items = Array.from(pairs.values());
for (let i = 0; i < keys.length; i++) check = (check + keys[i].length * items[i]) % 1000003;
keys = Array.from(words.keys());
for (let i = 0; i < keys.length; i++) check = (check + words.get(keys[i]) * keys[i].length) % 1000003;
console.log(words.size + " " + pairs.size + " " + hits + " " + check);
