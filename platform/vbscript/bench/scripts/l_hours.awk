# Opening hours worked out without date functions: times of the week held as seconds, helpers with locals turn them into hhmmss clock numbers and back, say whether a moment falls in a day's opening hours (with a lunch break on some days), add minutes across midnight and the week's end, and find the next opening for calls that come in while closed.
function seconds_to_clock(secs,    h, m, s) {
  h = int(secs / 3600)
  m = int(secs / 60) % 60
  s = secs % 60
  return h * 10000 + m * 100 + s
}

function clock_to_seconds(clock,    h, m, s) {
  h = int(clock / 10000)
  m = int(clock / 100) % 100
  s = clock % 100
  return h * 3600 + m * 60 + s
}

function is_business_hour(t,    day, secs, opens, closes, lunch) {
  day = int(t / DAY_SECONDS)
  secs = t % DAY_SECONDS
  if (open_at[day] == 0) return 0
  opens = clock_to_seconds(open_at[day])
  closes = clock_to_seconds(close_at[day])
  if (secs < opens || secs >= closes) return 0
  if (lunch_at[day] > 0) {
    lunch = clock_to_seconds(lunch_at[day])
    if (secs >= lunch && secs < lunch + 2700) return 0
  }
  return 1
}

function add_minutes(t, mins,    total) {
  total = t + mins * 60
  return total % WEEK_SECONDS
}

function next_opening(t,    day, secs, k, d, opens, lunch) {
  day = int(t / DAY_SECONDS)
  secs = t % DAY_SECONDS
  if (lunch_at[day] > 0) {
    lunch = clock_to_seconds(lunch_at[day])
    if (secs >= lunch && secs < lunch + 2700) return day * DAY_SECONDS + lunch + 2700
  }
  for (k = 0; k <= 7; k++) {
    d = (day + k) % 7
    if (open_at[d] > 0) {
      opens = clock_to_seconds(open_at[d])
      if (k > 0 || secs < opens) return d * DAY_SECONDS + opens
    }
  }
  return t
}

function wait_for(from, to,    w) {
  w = to - from
  if (w < 0) w += WEEK_SECONDS
  return w
}

BEGIN {
  split("0 83000 80000 80000 80000 80000 93000", t, " ")
  for (k = 1; k <= 7; k++) open_at[k - 1] = t[k] + 0
  split("0 173000 200000 200000 200000 180000 130000", t, " ")
  for (k = 1; k <= 7; k++) close_at[k - 1] = t[k] + 0
  split("0 123000 0 130000 0 123000 0", t, " ")
  for (k = 1; k <= 7; k++) lunch_at[k - 1] = t[k] + 0
  WEEK_SECONDS = 604800
  DAY_SECONDS = 86400
  seed = 5; h = 0
  answered = closed = overran = waited = 0
  for (i = 1; i <= 300000; i++) {
    seed = (seed * 1103 + 12345) % 65536
    tm = (seed * 10 + i * 7) % WEEK_SECONDS
    length_ = seed % 47 + 1
    if (is_business_hour(tm)) {
      answered++
      finish = add_minutes(tm, length_)
      if (!is_business_hour(finish)) overran++
      h = (h * 31 + seconds_to_clock(finish % DAY_SECONDS) + int(finish / DAY_SECONDS)) % 1000003
    } else {
      closed++
      opening = next_opening(tm)
      waited = (waited + int(wait_for(tm, opening) / 60)) % 1000003
      h = (h * 31 + seconds_to_clock(opening % DAY_SECONDS) + clock_to_seconds(seconds_to_clock(tm % DAY_SECONDS)) % 977) % 1000003
    }
  }
  print answered " " closed " " overran " " waited " " h
}
