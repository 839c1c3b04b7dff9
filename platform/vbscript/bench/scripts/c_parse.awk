# Keyed-in sums of digits with + - * and brackets, made up by a recursive generator, then parsed by recursive descent and worked out modulo 10007.
function rand_below(n) {
  seed = (seed * 1103 + 12345) % 65536
  return int(seed / 16) % n
}

function gen(depth,    k, a, op, b) {
  k = rand_below(10)
  if (depth == 0 || k < 2) return "" rand_below(1000)
  if (k < 3) return "(" gen(depth - 1) ")"
  a = gen(depth - 1)
  op = substr("+-*", rand_below(3) + 1, 1)
  b = gen(depth - 1)
  return a op b
}

function parse_expr(    v, c) {
  v = parse_term()
  while (pos <= length(src)) {
    c = substr(src, pos, 1)
    if (c == "+") {
      pos++
      v = (v + parse_term()) % 10007
    } else if (c == "-") {
      pos++
      v = (v - parse_term() + 10007) % 10007
    } else break
  }
  return v
}

function parse_term(    v) {
  v = parse_factor()
  while (pos <= length(src)) {
    if (substr(src, pos, 1) != "*") break
    pos++
    v = (v * parse_factor()) % 10007
  }
  return v
}

function parse_factor(    v, c) {
  if (substr(src, pos, 1) == "(") {
    pos++
    v = parse_expr()
    pos++
  } else {
    v = 0
    while (pos <= length(src)) {
      c = substr(src, pos, 1)
      if (c < "0" || c > "9") break
      v = v * 10 + index("0123456789", c) - 1
      pos++
    }
  }
  return v
}

BEGIN {
  seed = 1
  for (i = 0; i < 300; i++) exprs[i] = gen(8)
  h = 0
  for (round = 1; round <= 20; round++) {
    for (i = 0; i < 300; i++) {
      src = exprs[i]
      pos = 1
      h = (h * 31 + parse_expr() + round) % 1000003
    }
  }
  printf "%d\n", h
}
