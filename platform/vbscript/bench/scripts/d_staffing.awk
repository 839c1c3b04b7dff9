# Staffing a contact centre week by half-hour slots: offered traffic in a day-by-slot table from call counts and handling times, agents per slot from the Erlang B recursion until blocking falls under target, paid by a grade-by-slot pay table, with weekly cost and peak occupancy.
BEGIN {
  TARGET = 0.01
  for (t = 0; t < 48; t++) {
    pay[0, t] = 11.5 + (t % 16) * 0.25
    if (t < 14 || t > 41) pay[0, t] = pay[0, t] + 2.75
    pay[1, t] = pay[0, t] * 1.25
    pay[2, t] = pay[0, t] * 1.5
  }
  h = 0
  for (w = 1; w <= 1500; w++) {
    for (d = 0; d < 7; d++) {
      for (t = 0; t < 48; t++) {
        calls = 5 + ((w * 7 + d * 48 + t) * 37) % 113
        if (t >= 16 && t < 36) calls = calls * 3
        aht = 180 + (t % 7) * 15 + w % 5
        traffic[d, t] = calls * aht / 1800
      }
    }
    cost = 0; best = 0
    for (d = 0; d < 7; d++) {
      grade = d >= 5 ? 2 : d % 2
      for (t = 0; t < 48; t++) {
        a = traffic[d, t]
        b = 1; n = 0
        while (b > TARGET) {
          n++
          b = a * b / (n + a * b)
        }
        need[d, t] = n
        cost = cost + n * pay[grade, t] * 0.5
        occ = a / n
        if (occ > best) best = occ
      }
    }
    for (d = 1; d < 7; d++)
      for (t = 0; t < 48; t++)
        if (need[d, t] > need[d - 1, t]) cost = cost + (need[d, t] - need[d - 1, t]) * 1.75
    h = (h * 31 + int(cost * 100) % 1000003 + int(best * 1000)) % 1000003
  }
  print h
}
