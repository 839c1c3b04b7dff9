# Charging rules written as arithmetic in text ("(mins + 5) / 6 * 6 * rate / 60 + conn"), worked out for many calls by a recursive descent parser: ParseExpr, ParseTerm and ParseFactor share a global position, read characters with Mid, skip blanks, and look the call's figures up by name.
function skip_blanks() {
  while (pos <= length(src)) {
    if (substr(src, pos, 1) != " ") break
    pos++
  }
}

function lookup(name,    i) {
  for (i = 0; i < nvars; i++)
    if (var_names[i] == name) return var_values[i]
  return 0
}

function parse_expr(    v, op) {
  v = parse_term()
  while (1) {
    skip_blanks()
    op = substr(src, pos, 1)
    if (op == "+") {
      pos++
      v = v + parse_term()
    } else if (op == "-") {
      pos++
      v = v - parse_term()
    } else {
      break
    }
  }
  return v
}

function parse_term(    v, op, d) {
  v = parse_factor()
  while (1) {
    skip_blanks()
    op = substr(src, pos, 1)
    if (op == "*") {
      pos++
      v = v * parse_factor()
    } else if (op == "/") {
      pos++
      d = parse_factor()
      v = d == 0 ? 0 : int(v / d)
    } else if (op == "%") {
      pos++
      d = parse_factor()
      v = d == 0 ? 0 : v % d
    } else {
      break
    }
  }
  return v
}

function parse_factor(    c, v, start) {
  skip_blanks()
  c = substr(src, pos, 1)
  if (c == "(") {
    pos++
    v = parse_expr()
    skip_blanks()
    pos++
  } else if (c >= "0" && c <= "9") {
    v = 0
    while (pos <= length(src)) {
      c = substr(src, pos, 1)
      if (c < "0" || c > "9") break
      v = v * 10 + c
      pos++
    }
  } else {
    start = pos
    while (pos <= length(src)) {
      c = substr(src, pos, 1)
      if (c < "a" || c > "z") break
      pos++
    }
    v = lookup(substr(src, start, pos - start))
  }
  return v
}

function evaluate(text) {
  src = text
  pos = 1
  return parse_expr()
}

BEGIN {
  nvars = split("mins rate conn band", w, " ")
  for (i = 1; i <= nvars; i++) var_names[i - 1] = w[i]
  rules[0] = "12+3*(4-1)"
  rules[1] = "mins * rate + conn"
  rules[2] = "(mins + 5) / 6 * 6 * rate / 60 + conn"
  rules[3] = "mins * rate - mins / 10 * (rate / 4)"
  rules[4] = "((mins - 1) / 60 + 1) * 100 % 7 + rate * (3 + 4 * 2)"
  rules[5] = "band * 100 + (mins % 60) * (rate + band) / 3"
  rules[6] = "conn + (mins * (rate + 2 * band)) % 1000 / 10"
  rules[7] = "(rate - band) * (mins - conn % 10) / 2"
  nrules = 8
  seed = 3
  h = 0
  total = 0
  for (i = 1; i <= 3000; i++) {
    seed = (seed * 1103 + 12345) % 65536
    var_values[0] = seed % 120 + 11
    var_values[1] = int(seed / 7) % 50 + 4
    var_values[2] = int(seed / 11) % 100
    var_values[3] = i % 4
    for (r = 0; r < nrules; r++) {
      v = evaluate(rules[r])
      total += v
      a = v < 0 ? -v : v
      h = (h * 31 + a % 100000) % 1000003
    }
  }
  print h " " total
}
