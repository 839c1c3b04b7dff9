# A trunk routing table: each dialled number is matched to its longest known prefix by trying Left(number, k) for k from its whole length down to one in a Dictionary of prefixes to trunk names, unmatched calls go to a default trunk, and calls and digits are counted per trunk in a second Dictionary.
BEGIN {
  for (c = 32; c < 127; c++) ord[sprintf("%c", c)] = c
  routes["0"] = "NATIONAL"; routes["00"] = "INTL"; routes["01"] = "LANDLINE"; routes["07"] = "MOBILE"
  routes["0800"] = "FREEPHONE"; routes["09"] = "PREMIUM"; routes["999"] = "EMERGENCY"; routes["112"] = "EMERGENCY"
  for (i = 1; i <= 300; i++) {
    pre = "" (100 + (i * 7919) % 900)
    if (i % 3 == 0) pre = "0" pre
    if (i % 5 == 0) pre = "00" substr(pre, 1, 2)
    if (!(pre in routes)) routes[pre] = "TRUNK" (i % 23)
  }
  s = 21; h = 0
  for (i = 1; i <= 120000; i++) {
    s = (s * 1103 + 12345) % 65536
    kind = s % 4
    if (kind == 0) num = "0" (s * 13 + 1000)
    else if (kind == 1) num = "00" (s % 997) s
    else if (kind == 2) num = "" s
    else num = "07" (s * 7 + 100000)
    trunk = "DEFAULT"
    for (k = length(num); k >= 1; k--) {
      pre = substr(num, 1, k)
      if (pre in routes) {
        trunk = routes[pre]
        break
      }
    }
    if (trunk in counts) {
      counts[trunk]++
      digits[trunk] += length(num)
    } else {
      counts[trunk] = 1
      digits[trunk] = length(num)
      ntrunks++
    }
  }
  for (trunk in counts)
    h = (h + (length(trunk) * 7 + ord[substr(trunk, length(trunk), 1)]) * counts[trunk] + digits[trunk] % 1009) % 1000003
  h = (h * 31 + ntrunks) % 1000003
  printf "%d\n", h
}
