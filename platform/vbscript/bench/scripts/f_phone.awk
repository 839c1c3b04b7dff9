# Phone numbers keyed in many ways brought to national form by small helper functions: punctuation stripped, an international prefix turned into the trunk zero (its kind handed back in an array), a weighted check digit added, grouped for display, and Min/Max/Clamp scoring each one.
function min_of(a, b) { return a < b ? a : b }
function max_of(a, b) { return a > b ? a : b }
function clamp(v, lo, hi) { return max_of(lo, min_of(v, hi)) }
function padded(n, width,    t) { t = "0000000000" n; return substr(t, length(t) - width + 1) }

function strip_punct(raw,    i, c, out) {
  out = ""
  for (i = 1; i <= length(raw); i++) {
    c = substr(raw, i, 1)
    if (c >= "0" && c <= "9") out = out c
    else if (c == "+" && i == 1) out = "+"
  }
  return out
}

function normalise(raw, res,    d) {
  d = strip_punct(raw)
  if (substr(d, 1, 1) == "+") d = "00" substr(d, 2)
  if (substr(d, 1, 4) == "0044") d = "0" substr(d, 5)
  if (substr(d, 1, 2) == "00") res["kind"] = 1
  else if (substr(d, 1, 1) == "0" && length(d) >= 10 && length(d) <= 11) res["kind"] = 0
  else res["kind"] = 2
  return d
}

function check_digit(digits,    i, w, sum, r) {
  sum = 0; w = 2
  for (i = length(digits); i >= 1; i--) {
    sum += (index("0123456789", substr(digits, i, 1)) - 1) * w
    w++
    if (w > 7) w = 2
  }
  r = 11 - sum % 11
  if (r == 11) return "0"
  if (r == 10) return "X"
  return r ""
}

function grouped(d) {
  if (substr(d, 1, 2) == "02") return substr(d, 1, 3) " " substr(d, 4, 4) " " substr(d, 8)
  return substr(d, 1, 5) " " substr(d, 6)
}

BEGIN {
  for (c = 32; c < 127; c++) ord[sprintf("%c", c)] = c
  s = 11; h = 0
  counts[0] = 0; counts[1] = 0; counts[2] = 0
  for (i = 1; i <= 40000; i++) {
    s = (s * 1103 + 12345) % 65536
    area = (1100 + s % 8800) ""
    line = padded((s * 17) % 1000000, 6)
    m = s % 6
    if (m == 0) raw = "+44 " area " " line
    else if (m == 1) raw = "0044-" area "-" line
    else if (m == 2) raw = "(0" area ") " substr(line, 1, 3) " " substr(line, 4)
    else if (m == 3) raw = "0" area "." line
    else if (m == 4) raw = "+33 1 " line
    else raw = area line
    nat = normalise(raw, res)
    kind = res["kind"]
    counts[kind]++
    if (kind == 0) {
      shown = grouped(nat) "-" check_digit(nat)
      score = clamp(length(shown) * 3 - s % 17, 10, 40)
    } else {
      shown = nat
      score = clamp(length(nat), 0, 12)
    }
    h = (h * 31 + score + length(shown) + ord[substr(shown, length(shown), 1)]) % 1000003
  }
  h = (h * 31 + counts[0] * 7 + counts[1] * 3 + counts[2]) % 1000003
  printf "%d\n", h
}
