# A dialling plan checked by recursion: each dialled string is matched against patterns such as "0[1-9]XXXXXXXX", "*7X#" and "9[0-8]." by a recursive Match(pattern, pi, number, ni) that backtracks over "." (one or more of anything), with X any digit, Z any of 1-9, N any of 2-9 and [..] a class of digits and ranges; the first rule matching each number routes it, and every rule's matches are counted.
function in_class(cls, d,    k, c) {
  k = 1
  while (k <= length(cls)) {
    c = substr(cls, k, 1)
    if (k + 2 <= length(cls) && substr(cls, k + 1, 1) == "-") {
      if (d >= c && d <= substr(cls, k + 2, 1)) return 1
      k += 3
    } else {
      if (d == c) return 1
      k += 1
    }
  }
  return 0
}

function match_at(pattern, pi, number, ni,    c, d, q, k) {
  if (pi > length(pattern)) return ni > length(number)
  c = substr(pattern, pi, 1)
  if (c == ".") {
    for (k = ni + 1; k <= length(number) + 1; k++)
      if (match_at(pattern, pi + 1, number, k)) return 1
    return 0
  }
  if (ni > length(number)) return 0
  d = substr(number, ni, 1)
  if (c == "[") {
    q = index(substr(pattern, pi), "]") + pi - 1
    if (in_class(substr(pattern, pi + 1, q - pi - 1), d)) return match_at(pattern, q + 1, number, ni + 1)
  } else if (c == "X") {
    if (d >= "0" && d <= "9") return match_at(pattern, pi + 1, number, ni + 1)
  } else if (c == "Z") {
    if (d >= "1" && d <= "9") return match_at(pattern, pi + 1, number, ni + 1)
  } else if (c == "N") {
    if (d >= "2" && d <= "9") return match_at(pattern, pi + 1, number, ni + 1)
  } else if (c == d) {
    return match_at(pattern, pi + 1, number, ni + 1)
  }
  return 0
}

function next_random(n) {
  seed = (seed * 1103 + 12345) % 65536
  return int(seed / 16) % n
}

function random_digits(n,    s, k) {
  s = ""
  for (k = 1; k <= n; k++) s = s substr(digits, next_random(10) + 1, 1)
  return s
}

function make_number(    kind) {
  kind = next_random(8)
  if (kind == 0) return "0" random_digits(10)
  if (kind == 1) return "*" random_digits(2) "#"
  if (kind == 2) return "9" random_digits(next_random(7) + 4)
  if (kind == 3) return random_digits(4)
  if (kind == 4) return "00" random_digits(next_random(6) + 7)
  if (kind == 5) return random_digits(next_random(9) + 3) "#"
  if (kind == 6) return "*" random_digits(1) "*" random_digits(2) "#"
  return random_digits(next_random(12) + 1)
}

BEGIN {
  nplan = split("112 999 0[1-9]XXXXXXXX 00Z. *7X# *[2-69]X# *X*XX# [1-4]XXX 9[0-8]. 0800. N.5 Z.[05]# [5-8]X.X X.", t, " ")
  for (j = 0; j < nplan; j++) { plan[j] = t[j + 1]; hits[j] = 0 }
  digits = "0123456789"
  seed = 3
  h = 0; unrouted = 0
  for (i = 1; i <= 20000; i++) {
    number = make_number()
    first = -1
    for (j = 0; j < nplan; j++) {
      if (match_at(plan[j], 1, number, 1)) {
        hits[j]++
        if (first < 0) first = j
      }
    }
    if (first < 0) unrouted++
    h = (h * 31 + first + 2 + length(number)) % 1000003
  }
  for (j = 0; j < nplan; j++) h = (h * 31 + hits[j]) % 1000003
  print unrouted " " h
}
