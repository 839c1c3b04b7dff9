// Appointment slots: requests for a day and a time are turned into calendar
// dates, rounded up to a quarter-hour slot and checked against opening hours,
// all through small functions with locals of their own.
function isLeap(y) {
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
}

function daysInMonth(y, m) {
  let d;
  if (m === 2) {
    if (isLeap(y)) d = 29; else d = 28;
  } else if (m === 4 || m === 6 || m === 9 || m === 11) {
    d = 30;
  } else {
    d = 31;
  }
  return d;
}

// Zeller's congruence: 0 is Saturday, 1 Sunday, ... 6 Friday.
function weekDayOf(y, m, d) {
  let yy = y, mm = m;
  if (mm < 3) { mm = mm + 12; yy = yy - 1; }
  const k = yy % 100, j = Math.floor(yy / 100);
  return (d + Math.floor((13 * (mm + 1)) / 5) + k + Math.floor(k / 4) + Math.floor(j / 4) + 5 * j) % 7;
}

// The date a number of days after 1 January of a year, by walking the months.
function dateCode(year, offset) {
  let y = year, m = 1, d = offset + 1;
  let dim = daysInMonth(y, m);
  while (d > dim) {
    d = d - dim;
    m = m + 1;
    if (m > 12) { m = 1; y = y + 1; }
    dim = daysInMonth(y, m);
  }
  return y * 10000 + m * 100 + d;
}

function slotStart(minute, length) {
  const q = Math.floor((minute + length - 1) / length);
  return q * length;
}

function isOpen(wd, minute) {
  let opens, closes;
  if (wd === 1) {
    return false;
  } else {
    if (wd === 0) { opens = 600; closes = 840; } else { opens = 510; closes = 1050; }
    return minute >= opens && minute + 15 <= closes;
  }
}

let seed = 5, booked = 0, check = 0;
for (let i = 1; i <= 150000; i++) {
  seed = (seed * 61 + 17) % 30011;
  const code = dateCode(2023 + seed % 3, seed % 400);
  const y = Math.floor(code / 10000), m = Math.floor(code / 100) % 100, d = code % 100;
  const minute = slotStart(450 + seed % 660, 15);
  const wd = weekDayOf(y, m, d);
  if (isOpen(wd, minute)) {
    booked = booked + 1;
    check = (check + m * 31 + d + minute + wd) % 1000003;
  }
}
console.log(booked + " " + check);
