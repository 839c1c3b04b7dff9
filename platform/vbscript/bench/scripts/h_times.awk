# Call times for reports and prompts: clock times made as "hh:mm:ss", read back with Split and CInt, checked against business hours and a lunch break, and call lengths shown as h:mm:ss or m:ss by small helper functions with locals, with \ and Mod and Right("0" & x, 2).
function two(x,    s) {
  s = "0" x
  return substr(s, length(s) - 1)
}

function clock_time(secs,    h, m, s) {
  h = int(secs / 3600) % 24
  m = int((secs % 3600) / 60)
  s = secs % 60
  return two(h) ":" two(m) ":" two(s)
}

function parse_time(t,    parts, h, m, s) {
  split(t, parts, ":")
  h = parts[1] + 0
  m = parts[2] + 0
  s = parts[3] + 0
  return h * 3600 + m * 60 + s
}

function format_duration(secs,    h, m, s) {
  h = int(secs / 3600)
  m = int((secs % 3600) / 60)
  s = secs % 60
  if (h > 0) return h ":" two(m) ":" two(s)
  return m ":" two(s)
}

function is_business_hour(h, m,    mins, open, shut) {
  mins = h * 60 + m
  open = 8 * 60 + 30
  shut = 17 * 60 + 30
  if (mins < open || mins >= shut) return 0
  if (h == 12 && m < 45) return 0
  return 1
}

function minutes_to_open(h, m,    mins, open) {
  mins = h * 60 + m
  open = 8 * 60 + 30
  if (mins < open) return open - mins
  return 24 * 60 - mins + open
}

BEGIN {
  seed = 11
  h = 0
  inside = 0
  closed = 0
  for (i = 1; i <= 30000; i++) {
    seed = (seed * 1103 + 12345) % 65536
    start = (seed * 13 + i * 7) % 86400
    seed = (seed * 1103 + 12345) % 65536
    if (seed % 10 == 0) len = int(seed / 4)
    else len = seed % 900
    t = clock_time(start)
    back = parse_time(t)
    fin = clock_time(back + len)
    split(fin, parts, ":")
    if (is_business_hour(parts[1] + 0, parts[2] + 0)) {
      inside++
      wait = 0
    } else {
      closed++
      wait = minutes_to_open(parts[1] + 0, parts[2] + 0)
    }
    shown = format_duration(len)
    h = (h * 31 + length(shown) * 101 + back % 97 + wait + parse_time(fin) % 13) % 1000003
  }
  print h " " inside " " closed
}
