// IVR menu tree of MenuNode objects (prompt, key, children held in an array property, action), walked by generated caller key presses: each step finds the child for the key, counts the visit with a method, runs a leaf's action, goes back to the top on * and replays the prompt on a bad key.
class MenuNode {
  constructor(prompt, key, action) {
    this.prompt = prompt;
    this.key = key;
    this.children = [];
    this.action = action;
    this.visits = 0;
  }

  addChild(node) {
    this.children.push(node);
  }

  findChild(k) {
    for (const child of this.children) {
      if (child.key === k) return child;
    }
    return null;
  }

  visit() {
    this.visits++;
  }
}

const nodes = [];

function makeNode(prompt, key, action) {
  const n = new MenuNode(prompt, key, action);
  nodes.push(n);
  return n;
}

const root = makeNode("Welcome, please choose a service", "", "");
for (let a = 1; a <= 9; a++) {
  const m1 = makeNode("Service " + a + " menu", String(a), "");
  root.addChild(m1);
  for (let b = 1; b <= 4; b++) {
    const m2 = makeNode("Service " + a + " option " + b, String(b), "");
    m1.addChild(m2);
    for (let c = 1; c <= 3; c++) {
      const act = c === 3 ? "transfer:operator" : "queue:" + (a * 100 + b * 10 + c);
      m2.addChild(makeNode("Connecting you now", String(c), act));
    }
  }
}

const keys = "0123456789*#";
let seed = 21, h = 0, bad = 0, queued = 0, transfers = 0, hangups = 0;
for (let cl = 0; cl < 80000; cl++) {
  let node = root;
  root.visit();
  for (let steps = 0; steps < 12; steps++) {
    seed = (seed * 1103 + 12345) % 65536;
    const k = keys[Math.floor(seed / 32) % 12];
    if (k === "#") {
      hangups++;
      break;
    } else if (k === "*") {
      node = root;
      root.visit();
    } else {
      const nxt = node.findChild(k);
      if (nxt === null) {
        bad++;
        h = (h * 31 + node.prompt.length) % 1000003;
      } else {
        node = nxt;
        node.visit();
        if (node.action !== "") {
          if (node.action.startsWith("queue:")) {
            queued++;
            h = (h * 31 + parseInt(node.action.slice(6), 10)) % 1000003;
          } else {
            transfers++;
          }
          break;
        }
      }
    }
  }
}
for (const n of nodes) h = (h * 31 + n.visits) % 1000003;
console.log(h + " " + bad + " " + queued + " " + transfers + " " + hangups);
