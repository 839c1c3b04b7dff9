# Number validation helpers over generated dialled numbers: NormalizeNumber strips spaces, dashes and brackets and turns a leading + into 00, IsValidExtension checks a short internal number, LuhnDigit works out a check digit and ZeroPad pads with zeros; each has a few locals and is called for every number.
function normalize_number(raw,    i, c, out, start) {
  out = ""
  start = 1
  if (substr(raw, 1, 1) == "+") {
    out = "00"
    start = 2
  }
  for (i = start; i <= length(raw); i++) {
    c = substr(raw, i, 1)
    if (c != " " && c != "-" && c != "(" && c != ")") out = out c
  }
  return out
}

function is_valid_extension(num,    i, c, ok) {
  ok = length(num) >= 3 && length(num) <= 5
  if (ok) ok = substr(num, 1, 1) != "0"
  i = 1
  while (ok && i <= length(num)) {
    c = substr(num, i, 1)
    ok = c >= "0" && c <= "9"
    i++
  }
  return ok
}

function luhn_digit(digits,    i, d, total, dbl) {
  total = 0
  dbl = 1
  for (i = length(digits); i >= 1; i--) {
    d = ord[substr(digits, i, 1)] - 48
    if (dbl) {
      d *= 2
      if (d > 9) d -= 9
    }
    total += d
    dbl = !dbl
  }
  return (10 - total % 10) % 10
}

function zero_pad(n, width,    s) {
  s = n ""
  while (length(s) < width) s = "0" s
  return s
}

function make_raw(kind, a, b) {
  if (kind == 0)
    return "+44 " zero_pad(a % 1000, 3) " " zero_pad(b, 4) "-" zero_pad(a % 997, 3)
  else if (kind == 1)
    return "(0161) " zero_pad(a % 1000, 3) "-" zero_pad(b, 4)
  else if (kind == 2)
    return int((a % 30000) / 5) ""
  else
    return zero_pad(b % 100, 2) sprintf("%c", 65 + a % 26) zero_pad(a % 10, 1)
}

BEGIN {
  for (i = 32; i < 127; i++) ord[sprintf("%c", i)] = i
  seed = 5; h = 0; exts = 0; total = 0
  for (i = 1; i <= 30000; i++) {
    seed = (seed * 1103 + 12345) % 65536
    kind = int(seed / 8) % 4
    raw = make_raw(kind, seed, i % 10000)
    num = normalize_number(raw)
    if (is_valid_extension(num)) {
      exts++
      total += num
      chk = 0
    } else
      chk = luhn_digit(num)
    h = (h * 31 + length(num) * 10 + chk) % 1000003
  }
  print h " " exts " " total
}
