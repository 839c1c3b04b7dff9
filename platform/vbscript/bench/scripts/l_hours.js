// Opening hours worked out without date functions: times of the week held as seconds, helpers with locals turn them into hhmmss clock numbers and back, say whether a moment falls in a day's opening hours (with a lunch break on some days), add minutes across midnight and the week's end, and find the next opening for calls that come in while closed.
const openAt = [0, 83000, 80000, 80000, 80000, 80000, 93000];
const closeAt = [0, 173000, 200000, 200000, 200000, 180000, 130000];
const lunchAt = [0, 123000, 0, 130000, 0, 123000, 0];

const WEEK_SECONDS = 604800;
const DAY_SECONDS = 86400;

function secondsToClock(secs) {
  const h = Math.floor(secs / 3600);
  const m = Math.floor(secs / 60) % 60;
  const s = secs % 60;
  return h * 10000 + m * 100 + s;
}

function clockToSeconds(clock) {
  const h = Math.floor(clock / 10000);
  const m = Math.floor(clock / 100) % 100;
  const s = clock % 100;
  return h * 3600 + m * 60 + s;
}

function isBusinessHour(t) {
  const day = Math.floor(t / DAY_SECONDS);
  const secs = t % DAY_SECONDS;
  if (openAt[day] === 0) return false;
  const opens = clockToSeconds(openAt[day]);
  const closes = clockToSeconds(closeAt[day]);
  if (secs < opens || secs >= closes) return false;
  if (lunchAt[day] > 0) {
    const lunch = clockToSeconds(lunchAt[day]);
    if (secs >= lunch && secs < lunch + 2700) return false;
  }
  return true;
}

function addMinutes(t, mins) {
  const total = t + mins * 60;
  return total % WEEK_SECONDS;
}

function nextOpening(t) {
  const day = Math.floor(t / DAY_SECONDS);
  const secs = t % DAY_SECONDS;
  if (lunchAt[day] > 0) {
    const lunch = clockToSeconds(lunchAt[day]);
    if (secs >= lunch && secs < lunch + 2700) return day * DAY_SECONDS + lunch + 2700;
  }
  for (let k = 0; k <= 7; k++) {
    const d = (day + k) % 7;
    if (openAt[d] > 0) {
      const opens = clockToSeconds(openAt[d]);
      if (k > 0 || secs < opens) return d * DAY_SECONDS + opens;
    }
  }
  return t;
}

function wait(fromT, toT) {
  let w = toT - fromT;
  if (w < 0) w += WEEK_SECONDS;
  return w;
}

let seed = 5, h = 0;
let answered = 0, closed = 0, overran = 0, waited = 0;
for (let i = 1; i <= 300000; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  const t = (seed * 10 + i * 7) % WEEK_SECONDS;
  const length = seed % 47 + 1;
  if (isBusinessHour(t)) {
    answered++;
    const finish = addMinutes(t, length);
    if (!isBusinessHour(finish)) overran++;
    h = (h * 31 + secondsToClock(finish % DAY_SECONDS) + Math.floor(finish / DAY_SECONDS)) % 1000003;
  } else {
    closed++;
    const opening = nextOpening(t);
    waited = (waited + Math.floor(wait(t, opening) / 60)) % 1000003;
    h = (h * 31 + secondsToClock(opening % DAY_SECONDS) + clockToSeconds(secondsToClock(t % DAY_SECONDS)) % 977) % 1000003;
  }
}
console.log(answered + " " + closed + " " + overran + " " + waited + " " + h);
