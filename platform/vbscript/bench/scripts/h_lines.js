// Thirty phone lines served together: each line's state, timer, retry count and buffer of keyed digits kept in arrays, one Function per state taking the line's next event and handing back its next state, driven round-robin tick by tick with a pseudo-random event per line.
const LINES = 30;
const IDLE = 0, RINGING = 1, GREETING = 2, MENU = 3, PIN = 4, QUEUED = 5, TALKING = 6, WRAPUP = 7;
const state = new Array(LINES).fill(IDLE);
const lineTimer = new Array(LINES).fill(0);
const retries = new Array(LINES).fill(0);
const digits = new Array(LINES).fill("");
const visits = new Array(8).fill(0);
let seed = 5, freeAgents = 6, answered = 0, abandoned = 0, refused = 0, talkTime = 0, pinsOk = 0;

function nextEvent() {
  seed = (seed * 1103 + 12345) % 65536;
  return Math.floor(seed / 16) % 12;
}

function onIdle(ln, ev) {
  if (ev === 0) {
    lineTimer[ln] = 0;
    retries[ln] = 0;
    digits[ln] = "";
    return RINGING;
  }
  return IDLE;
}

function onRinging(ln, ev) {
  lineTimer[ln]++;
  if (ev === 11) {
    abandoned++;
    return IDLE;
  } else if (ev < 4 || lineTimer[ln] >= 4) {
    answered++;
    lineTimer[ln] = 0;
    return GREETING;
  }
  return RINGING;
}

function onGreeting(ln, ev) {
  lineTimer[ln]++;
  if (ev === 11) {
    abandoned++;
    return IDLE;
  } else if (lineTimer[ln] >= 3) {
    lineTimer[ln] = 0;
    digits[ln] = "";
    return MENU;
  }
  return GREETING;
}

function onMenu(ln, ev) {
  lineTimer[ln]++;
  let next = MENU;
  if (ev === 11) {
    abandoned++;
    next = IDLE;
  } else if (ev < 10) {
    const key = String(ev);
    lineTimer[ln] = 0;
    if (key === "1") {
      digits[ln] = "";
      next = PIN;
    } else if (key === "2" || key === "3") {
      next = QUEUED;
    } else if (key === "9") {
      next = GREETING;
    } else {
      retries[ln]++;
    }
  } else if (lineTimer[ln] >= 3) {
    lineTimer[ln] = 0;
    retries[ln]++;
  }
  if (next === MENU && retries[ln] >= 3) {
    refused++;
    next = IDLE;
  }
  return next;
}

function onPin(ln, ev) {
  if (ev === 11) {
    abandoned++;
    return IDLE;
  } else if (ev < 10) {
    digits[ln] += ev;
    if (digits[ln].length === 4) {
      let sum = 0;
      for (let i = 0; i < 4; i++) sum += parseInt(digits[ln].charAt(i), 10);
      if (sum % 3 !== 0) {
        pinsOk++;
        lineTimer[ln] = 0;
        return QUEUED;
      }
      retries[ln]++;
      digits[ln] = "";
      if (retries[ln] >= 3) {
        refused++;
        return IDLE;
      }
    }
  }
  return PIN;
}

function onQueued(ln, ev) {
  lineTimer[ln]++;
  if (ev === 11 || lineTimer[ln] > 40) {
    abandoned++;
    return IDLE;
  } else if (freeAgents > 0 && ev < 6) {
    freeAgents--;
    lineTimer[ln] = 0;
    return TALKING;
  }
  return QUEUED;
}

function onTalking(ln, ev) {
  lineTimer[ln]++;
  if (ev === 11 || lineTimer[ln] > 25) {
    talkTime += lineTimer[ln];
    lineTimer[ln] = 0;
    return WRAPUP;
  }
  return TALKING;
}

function onWrapUp(ln, ev) {
  lineTimer[ln]++;
  if (lineTimer[ln] >= 2) {
    freeAgents++;
    return IDLE;
  }
  return WRAPUP;
}

for (let tick = 1; tick <= 40000; tick++) {
  for (let ln = 0; ln < LINES; ln++) {
    const ev = nextEvent();
    let s = state[ln];
    visits[s]++;
    switch (s) {
      case IDLE: s = onIdle(ln, ev); break;
      case RINGING: s = onRinging(ln, ev); break;
      case GREETING: s = onGreeting(ln, ev); break;
      case MENU: s = onMenu(ln, ev); break;
      case PIN: s = onPin(ln, ev); break;
      case QUEUED: s = onQueued(ln, ev); break;
      case TALKING: s = onTalking(ln, ev); break;
      case WRAPUP: s = onWrapUp(ln, ev); break;
    }
    state[ln] = s;
  }
}
let h = 0;
for (let s = 0; s < 8; s++) h = (h * 31 + visits[s]) % 1000003;
console.log([h, answered, abandoned, refused, pinsOk, talkTime, freeAgents].join(" "));
