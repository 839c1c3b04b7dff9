# Appointment slots: requests for a day and a time are turned into calendar
# dates, rounded up to a quarter-hour slot and checked against opening hours,
# all through small functions with locals of their own.
function is_leap(y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0
}

function days_in_month(y, m,    d) {
  if (m == 2) {
    if (is_leap(y)) d = 29; else d = 28
  } else if (m == 4 || m == 6 || m == 9 || m == 11) {
    d = 30
  } else {
    d = 31
  }
  return d
}

# Zeller's congruence: 0 is Saturday, 1 Sunday, ... 6 Friday.
function week_day_of(y, m, d,    yy, mm, k, j) {
  yy = y; mm = m
  if (mm < 3) { mm = mm + 12; yy = yy - 1 }
  k = yy % 100; j = int(yy / 100)
  return (d + int((13 * (mm + 1)) / 5) + k + int(k / 4) + int(j / 4) + 5 * j) % 7
}

# The date a number of days after 1 January of a year, by walking the months.
function date_code(year, offset,    y, m, d, dim) {
  y = year; m = 1; d = offset + 1
  dim = days_in_month(y, m)
  while (d > dim) {
    d = d - dim
    m = m + 1
    if (m > 12) { m = 1; y = y + 1 }
    dim = days_in_month(y, m)
  }
  return y * 10000 + m * 100 + d
}

function slot_start(minute, len,    q) {
  q = int((minute + len - 1) / len)
  return q * len
}

function is_open(wd, minute,    opens, closes) {
  if (wd == 1) {
    return 0
  } else {
    if (wd == 0) { opens = 600; closes = 840 } else { opens = 510; closes = 1050 }
    return minute >= opens && minute + 15 <= closes
  }
}

BEGIN {
  seed = 5; booked = 0; check = 0
  for (i = 1; i <= 150000; i++) {
    seed = (seed * 61 + 17) % 30011
    code = date_code(2023 + seed % 3, seed % 400)
    y = int(code / 10000); m = int(code / 100) % 100; d = code % 100
    minute = slot_start(450 + seed % 660, 15)
    wd = week_day_of(y, m, d)
    if (is_open(wd, minute)) {
      booked = booked + 1
      check = (check + m * 31 + d + minute + wd) % 1000003
    }
  }
  print booked " " check
}
