// A call flow driven by events: each event (ring, answer, digit, silence, tick, agent, busy, hangup) is dispatched by a switch on the call's state to one function per state, which moves the state and counts prompts, retries, transfers, abandoned calls and talk time.
const S_IDLE = 0, S_GREET = 1, S_MENU = 2, S_COLLECT = 3, S_QUEUE = 4, S_AGENT = 5, S_WRAP = 6;
let state = S_IDLE, digits = "";
let retries = 0, prompts = 0, transfers = 0, abandoned = 0, talk = 0, waited = 0, calls = 0, h = 0;

function retry() {
  retries++;
  prompts++;
  if (retries % 3 === 0) {
    state = S_QUEUE;
    waited = 0;
  }
}

function abandon() {
  abandoned++;
  h = (h * 7 + state) % 1000003;
  state = S_IDLE;
}

function onIdle(ev, arg) {
  if (ev === "ring") {
    state = S_GREET;
    prompts++;
  }
}

function onGreet(ev, arg) {
  switch (ev) {
    case "answer":
      state = S_MENU;
      prompts++;
      break;
    case "hangup":
      abandon();
      break;
  }
}

function onMenu(ev, arg) {
  switch (ev) {
    case "digit":
      switch (arg) {
        case 1:
          state = S_COLLECT;
          digits = "";
          prompts++;
          break;
        case 2:
          state = S_QUEUE;
          waited = 0;
          break;
        case 9:
          prompts++;
          break;
        default:
          retry();
      }
      break;
    case "silence":
      retry();
      break;
    case "hangup":
      abandon();
      break;
  }
}

function onCollect(ev, arg) {
  switch (ev) {
    case "digit":
      if (arg === 10) {
        if (digits.length >= 4) {
          h = (h * 31 + Number(digits) % 1000) % 1000003;
          state = S_QUEUE;
          waited = 0;
        } else {
          digits = "";
          retry();
        }
      } else if (digits.length === 8) {
        digits = "";
        retry();
      } else {
        digits = digits + arg;
      }
      break;
    case "silence":
      retry();
      break;
    case "hangup":
      abandon();
      break;
  }
}

function onQueue(ev, arg) {
  switch (ev) {
    case "tick":
      waited++;
      if (waited % 4 === 0) prompts++;
      break;
    case "agent":
      state = S_AGENT;
      transfers++;
      h = (h * 31 + waited) % 1000003;
      break;
    case "busy":
      state = S_MENU;
      prompts += 2;
      break;
    case "hangup":
      abandon();
      break;
  }
}

function onAgent(ev, arg) {
  switch (ev) {
    case "tick":
    case "digit":
    case "silence":
      talk++;
      break;
    case "hangup":
      state = S_WRAP;
      break;
  }
}

function onWrap(ev, arg) {
  if (ev === "tick") {
    calls++;
    h = (h * 7 + talk + prompts) % 1000003;
    state = S_IDLE;
  }
}

function dispatch(ev, arg) {
  switch (state) {
    case S_IDLE: onIdle(ev, arg); break;
    case S_GREET: onGreet(ev, arg); break;
    case S_MENU: onMenu(ev, arg); break;
    case S_COLLECT: onCollect(ev, arg); break;
    case S_QUEUE: onQueue(ev, arg); break;
    case S_AGENT: onAgent(ev, arg); break;
    case S_WRAP: onWrap(ev, arg); break;
  }
}

function nextEvent(r) {
  if (state === S_IDLE) return "ring";
  if (state === S_GREET) return r === 0 ? "hangup" : "answer";
  switch (r) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: return "digit";
    case 7: case 8: return "silence";
    case 14: case 15: return "agent";
    case 16: return "busy";
    case 17: return "hangup";
    default: return "tick";
  }
}

let s = 3;
for (let i = 1; i <= 2500000; i++) {
  s = (s * 1103 + 12345) % 65536;
  const ev = nextEvent(s % 20);
  dispatch(ev, Math.floor(s / 20) % 11);
}
console.log((h + prompts * 3 + retries * 5 + transfers * 7 + abandoned * 11 + talk + calls) % 1000003);
