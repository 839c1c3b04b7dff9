// Callers' numbers kept in a binary search tree: Node objects with Key, Count, Left and Right properties, a Tree class whose Insert and Find are recursive methods (a repeat caller only counts up), then an in-order walk summing each caller's rank, number and calls, tree after tree.
"use strict";

class Node {
  constructor(k) { this.key = k; this.count = 1; this.left = null; this.right = null; }
}

class Tree {
  constructor() { this.root = null; this.size = 0; this.rank = 0; }

  newNode(k) {
    this.size++;
    return new Node(k);
  }

  insert(k) {
    if (this.root === null) this.root = this.newNode(k);
    else this.insertAt(this.root, k);
  }

  insertAt(nd, k) {
    if (k === nd.key) {
      nd.count++;
    } else if (k < nd.key) {
      if (nd.left === null) nd.left = this.newNode(k);
      else this.insertAt(nd.left, k);
    } else {
      if (nd.right === null) nd.right = this.newNode(k);
      else this.insertAt(nd.right, k);
    }
  }

  find(k) { return this.findAt(this.root, k); }

  findAt(nd, k) {
    if (nd === null) return 0;
    if (k === nd.key) return nd.count;
    if (k < nd.key) return this.findAt(nd.left, k);
    return this.findAt(nd.right, k);
  }

  total() {
    this.rank = 0;
    return this.walk(this.root);
  }

  walk(nd) {
    let t = 0;
    if (nd !== null) {
      t = this.walk(nd.left);
      this.rank++;
      t = (t + this.rank * (nd.key % 1000) + nd.count) % 1000003;
      t = (t + this.walk(nd.right)) % 1000003;
    }
    return t;
  }
}

let seed = 9, h = 0;
for (let r = 1; r <= 36; r++) {
  const t = new Tree();
  const calls = 2000 + r * 100;
  for (let i = 1; i <= calls; i++) {
    seed = (seed * 1103 + 12345) % 65536;
    t.insert(7000000 + (seed % 1500) * 37);
  }
  let found = 0;
  for (let i = 1; i <= calls; i++) {
    seed = (seed * 1103 + 12345) % 65536;
    found += t.find(7000000 + (seed % 2000) * 37);
  }
  h = (h * 31 + t.total() + t.size * 7 + found) % 1000003;
}
console.log(String(h));
