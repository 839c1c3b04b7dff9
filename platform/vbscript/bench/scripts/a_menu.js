// A banking menu as a state machine: each call's key presses drive Select Case over the state and the key, collecting a PIN and a payment amount digit by digit, with retries, cancels and invalid keys.
const ST_MAIN = 0, ST_PIN = 1, ST_ACCOUNT = 2, ST_AMOUNT = 3, ST_CONFIRM = 4;
const OUT_HANGUP = 0, OUT_OPERATOR = 1, OUT_LOCKED = 2, OUT_GOODBYE = 3, OUT_INVALID = 4;
const pins = [], balances = [], outcomes = [0, 0, 0, 0, 0];
let paid = 0, prompts = 0;

function runCall(keys, acct) {
  let state = ST_MAIN, entry = "", tries = 0, bad = 0, amount = 0;
  let outcome = OUT_HANGUP;
  keyLoop:
  for (let p = 0; p < keys.length; p++) {
    const d = keys[p];
    prompts++;
    switch (state) {
      case ST_MAIN:
        switch (d) {
          case "1": state = ST_PIN; entry = ""; break;
          case "2": prompts += 2; break;
          case "0": outcome = OUT_OPERATOR; break keyLoop;
          case "*": case "#": prompts += 1; break;
          default:
            bad++;
            if (bad === 3) { outcome = OUT_INVALID; break keyLoop; }
        }
        break;
      case ST_PIN:
        switch (d) {
          case "0": case "1": case "2": case "3": case "4": case "5": case "6": case "7": case "8": case "9":
            entry += d;
            break;
          case "#":
            if (entry === pins[acct % 8]) {
              state = ST_ACCOUNT;
            } else {
              tries++;
              if (tries === 3) { outcome = OUT_LOCKED; break keyLoop; }
              entry = "";
            }
            break;
          case "*": entry = ""; break;
        }
        break;
      case ST_ACCOUNT:
        switch (d) {
          case "1": prompts += Math.floor(balances[acct] / 100) % 5; break;
          case "2": state = ST_AMOUNT; amount = 0; break;
          case "3": state = ST_MAIN; break;
          case "9": outcome = OUT_GOODBYE; break keyLoop;
          default:
            bad++;
            if (bad === 3) { outcome = OUT_INVALID; break keyLoop; }
        }
        break;
      case ST_AMOUNT:
        switch (d) {
          case "#": state = ST_CONFIRM; break;
          case "*": state = ST_ACCOUNT; break;
          default:
            if (amount < 100000) amount = amount * 10 + parseInt(d, 10);
        }
        break;
      case ST_CONFIRM:
        switch (d) {
          case "1":
            if (amount <= balances[acct]) {
              balances[acct] -= amount;
              paid += amount;
            }
            state = ST_ACCOUNT;
            break;
          case "2": case "*": state = ST_ACCOUNT; break;
        }
        break;
    }
  }
  return outcome;
}

const pieces = "1 1234# 4321# 2 1 250# 1 * 9 0 7 # 3 2 75# 1# 8 2 5511# 1 3 12*".split(" ");
pins.push("1234", "4321", "5511", "0000", "1234", "4321", "9999", "5511");
for (let i = 0; i <= 99; i++) {
  balances[i] = 5000 + i * 10;
}
let seed = 5, check = 0;
for (let i = 1; i <= 100000; i++) {
  let keys = "";
  const n = 4 + i % 9;
  for (let j = 1; j <= n; j++) {
    seed = (seed * 37 + 11) % 10007;
    keys += pieces[seed % 22];
  }
  const acct = seed % 100;
  const r = runCall(keys, acct);
  outcomes[r]++;
  check = (check * 5 + r * 7 + keys.length) % 1000003;
}
console.log(outcomes.join(" ") + " " + paid + " " + prompts + " " + check);
