# Digit strings a caller keys in, checked and shown by small helpers: digits only, a Luhn check digit, amounts as pounds and pence, durations as m:ss, numbers padded with zeros.
function is_digits(t,    i, c) {
  if (length(t) == 0) return 0
  for (i = 1; i <= length(t); i++) {
    c = substr(t, i, 1)
    if (c < "0" || c > "9") return 0
  }
  return 1
}

function luhn_ok(t,    i, d, sum, dbl) {
  sum = 0; dbl = 0
  for (i = length(t); i >= 1; i--) {
    d = index("0123456789", substr(t, i, 1)) - 1
    if (dbl) {
      d *= 2
      if (d > 9) d -= 9
    }
    sum += d
    dbl = !dbl
  }
  return sum % 10 == 0
}

function pad_zeros(n, width,    t) {
  t = "0000000000" n
  return substr(t, length(t) - width + 1)
}

function money(pence) {
  return int(pence / 100) "." pad_zeros(pence % 100, 2)
}

function duration(secs) {
  return int(secs / 60) ":" pad_zeros(secs % 60, 2)
}

BEGIN {
  s = 5; h = 0; valid = 0
  for (i = 1; i <= 50000; i++) {
    s = (s * 1103 + 12345) % 65536
    t = pad_zeros(s, 5) pad_zeros((s * 7) % 1000, 3)
    if (s % 11 == 0) t = t "#"
    if (is_digits(t)) {
      if (luhn_ok(t)) valid++
    }
    shown = money(s * 3) " " duration(s % 5400)
    h = (h * 31 + length(t) + length(shown) + index("0123456789", substr(shown, length(shown), 1)) - 1 + valid) % 1000003
  }
  printf "%d\n", h
}
