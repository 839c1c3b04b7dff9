# Call routing by longest dialled prefix: a table of prefix routes is tried from the longest prefix down, calls and minutes are counted per route in tables keyed by the route's name, routes are withdrawn and restored, and the totals are walked through the keys.
BEGIN {
  for (c = 32; c < 127; c++) ord[sprintf("%c", c)] = c
  nroutes = 0; ncalls = 0
  for (i = 1; i <= 600; i++) {
    pre = substr(10000 + (i * 7919) % 90000, 1, i % 4 + 2)
    if (!(pre in routes)) { routes[pre] = "R" (i % 37); nroutes++ }
  }
  s = 11; h = 0; held = ""
  for (i = 1; i <= 300000; i++) {
    s = (s * 1103 + 12345) % 65536
    num = (10000 + s) "" ((s * 7) % 1000)
    route = "LOCAL"
    for (k = 6; k >= 2; k--) {
      p = substr(num, 1, k)
      if (p in routes) { route = routes[p]; break }
    }
    if (route in calls) {
      calls[route]++
      mins[route] += s % 600
    } else {
      calls[route] = 1
      mins[route] = s % 600
      ncalls++
    }
    if (i % 500 == 0) {
      if (held != "") { routes[held] = heldRoute; nroutes++ }
      held = substr(num, 1, 3)
      if (held in routes) {
        heldRoute = routes[held]
        delete routes[held]
        nroutes--
      } else held = ""
      route = "R" (int(i / 500) % 37)
      if (route in calls) {
        h = (h * 31 + calls[route] + mins[route]) % 1000003
        delete calls[route]
        delete mins[route]
        ncalls--
      }
      h = (h * 31 + ncalls + nroutes) % 1000003
    }
  }
  for (key in calls) h = (h + length(key) * calls[key] + mins[key] * ord[substr(key, length(key), 1)]) % 1000003
  print h
}
