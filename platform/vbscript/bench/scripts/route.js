// A call-routing session model: each caller presses a string of keys through a
// menu tree read from tables, the prompts played are put together as text, and
// a transfer routes the caller's number by its longest known prefix.
const prompts = [
  "Welcome, for accounts press 1, for support press 2",
  "Accounts: balance 1, payments 2, statements 3",
  "Support: faults 1, new line 2, other 3",
  "Payments: card 1, direct debit 2",
  "Faults: line 1, broadband 2, mobile 3",
  "Sorry, that is not a valid choice",
  "Please hold while we connect you to"];
const queues = ["billing", "engineers", "sales", "operator"];

const nextMenu = [];
for (let m = 0; m <= 4; m++) {
  nextMenu[m] = new Array(12);
  for (let k = 0; k <= 11; k++) {
    const v = (m * 7 + k * 3) % 10;
    if (k === 11) {
      nextMenu[m][k] = 0;
    } else if (v < 5) {
      nextMenu[m][k] = v;
    } else if (v === 5) {
      nextMenu[m][k] = -1;
    } else {
      nextMenu[m][k] = 100 + v - 6;
    }
  }
}

const routes = new Map([["0", 1], ["01", 2], ["013", 3], ["0207", 4], ["07", 5], ["0800", 6], ["09", 7]]);

function keyIndex(ch) {
  switch (ch) {
    case "*": return 10;
    case "#": return 11;
    default: return ch.charCodeAt(0) - 48;
  }
}

function routeOf(number) {
  for (let n = 4; n >= 1; n--) {
    const p = number.substring(0, n);
    if (routes.has(p)) {
      return routes.get(p);
    }
  }
  return 0;
}

function runCall(keysPressed, number) {
  let menu = 0, trunk = 0;
  let played = prompts[0];
  for (let p = 0; p < keysPressed.length; p++) {
    const act = nextMenu[menu][keyIndex(keysPressed.substr(p, 1))];
    if (act < 0) {
      played = played + "; " + prompts[5] + "; " + prompts[menu];
    } else if (act >= 100) {
      played = played + "; " + prompts[6] + " " + queues[act - 100];
      trunk = routeOf(number);
      break;
    } else {
      menu = act;
      played = played + "; " + prompts[menu];
    }
  }
  return [played, trunk];
}

const keyChars = "0123456789*#";
const prefixes = "0113 0207 0800 07700 0161 0909 0131 0345".split(" ");
let seed = 9, check = 0, transfers = 0;
for (let i = 1; i <= 50000; i++) {
  let presses = "";
  for (let j = 1; j <= 1 + i % 6; j++) {
    seed = (seed * 57 + 13) % 4099;
    presses = presses + keyChars.substr(seed % 12, 1);
  }
  const number = prefixes[seed % 8] + (100000 + seed);
  const [text, trunk] = runCall(presses, number);
  if (trunk > 0) transfers = transfers + 1;
  check = (check * 3 + text.length + trunk) % 1000003;
}
console.log(transfers + " " + check);
