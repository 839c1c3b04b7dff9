// Call times for reports and prompts: clock times made as "hh:mm:ss", read back with Split and CInt, checked against business hours and a lunch break, and call lengths shown as h:mm:ss or m:ss by small helper functions with locals, with \ and Mod and Right("0" & x, 2).
function two(x) {
  return ("0" + x).slice(-2);
}

function clockTime(secs) {
  const h = Math.floor(secs / 3600) % 24;
  const m = Math.floor((secs % 3600) / 60);
  const s = secs % 60;
  return two(h) + ":" + two(m) + ":" + two(s);
}

function parseTime(t) {
  const parts = t.split(":");
  const h = parseInt(parts[0], 10);
  const m = parseInt(parts[1], 10);
  const s = parseInt(parts[2], 10);
  return h * 3600 + m * 60 + s;
}

function formatDuration(secs) {
  const h = Math.floor(secs / 3600);
  const m = Math.floor((secs % 3600) / 60);
  const s = secs % 60;
  if (h > 0) return h + ":" + two(m) + ":" + two(s);
  return m + ":" + two(s);
}

function isBusinessHour(h, m) {
  const mins = h * 60 + m;
  const open = 8 * 60 + 30;
  const shut = 17 * 60 + 30;
  if (mins < open || mins >= shut) return false;
  if (h === 12 && m < 45) return false;
  return true;
}

function minutesToOpen(h, m) {
  const mins = h * 60 + m;
  const open = 8 * 60 + 30;
  if (mins < open) return open - mins;
  return 24 * 60 - mins + open;
}

let seed = 11, h = 0, open = 0, closed = 0;
for (let i = 1; i <= 30000; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  const start = (seed * 13 + i * 7) % 86400;
  seed = (seed * 1103 + 12345) % 65536;
  const length = seed % 10 === 0 ? Math.floor(seed / 4) : seed % 900;
  const t = clockTime(start);
  const back = parseTime(t);
  const fin = clockTime(back + length);
  const parts = fin.split(":");
  let wait;
  if (isBusinessHour(parseInt(parts[0], 10), parseInt(parts[1], 10))) {
    open++;
    wait = 0;
  } else {
    closed++;
    wait = minutesToOpen(parseInt(parts[0], 10), parseInt(parts[1], 10));
  }
  const shown = formatDuration(length);
  h = (h * 31 + shown.length * 101 + back % 97 + wait + parseTime(fin) % 13) % 1000003;
}
console.log(h + " " + open + " " + closed);
