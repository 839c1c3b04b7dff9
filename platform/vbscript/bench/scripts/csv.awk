# A CSV field parser: customer rows with padded fields are split, trimmed and
# normalised (names as "LAST, First", cities in lower case, amounts in cents),
# then joined again as pipe-separated lines.
function parse_row(line,    f, n, i, name, sp, first, last, out) {
  n = split(line, f, ",")
  for (i = 1; i <= n; i++) {
    gsub(/^ +| +$/, "", f[i])
  }
  name = f[2]
  sp = index(name, " ")
  first = substr(name, 1, sp - 1)
  last = substr(name, sp + 1)
  first = toupper(substr(first, 1, 1)) tolower(substr(first, 2))
  gsub(/'/, "", last)
  last = toupper(last)
  f[2] = last ", " first
  f[3] = tolower(f[3])
  gsub(/\./, "", f[4])
  if (length(f[5]) == 0) f[5] = "N"
  out = f[1]
  for (i = 2; i <= n; i++) out = out "|" f[i]
  return out
}

BEGIN {
  split("anna,BOB,carla,Dev,eric,fay,gus,hana", firsts, ",")
  split("smith,o'neil,jones,van dyke,li,garcia", lasts, ",")
  split("Leeds,YORK,Bath,hull,Ely", cities, ",")
  seed = 3
  for (i = 0; i < 200; i++) {
    seed = (seed * 73 + 41) % 10007
    t = "0" (seed % 100)
    rows[i] = " " (1000 + i) " , " firsts[seed % 8 + 1] " " lasts[seed % 6 + 1] ",  " \
      cities[seed % 5 + 1] " ," (seed % 500) "." substr(t, length(t) - 1) ", " \
      substr("Y N", seed % 3 + 1, 1)
  }
  check = 0
  for (pass = 1; pass <= 300; pass++) {
    for (i = 0; i < 200; i++) {
      s = parse_row(rows[i])
      check = (check * 7 + length(s) + index(s, "|") + index(s, ", ")) % 1000003
    }
  }
  print parse_row(rows[7]) " " check
}
