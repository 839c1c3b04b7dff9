# Agents needed per half hour by Erlang C in Doubles: each slot's traffic from its calls and handling time, the chance to wait from a sum of terms built by multiplying (no factorials), agents added in a loop until 80% are answered in 20 s (with exp), then the average speed of answer and occupancy summed per day.
function wait_chance(a, n,    term, sum, k, top) {
  term = 1; sum = 0; k = 0
  while (k < n) {
    sum += term
    k++
    term = term * a / k
  }
  top = term * n / (n - a)
  return top / (sum + top)
}

BEGIN {
  TARGET = 0.8
  ANSWER_SECS = 20
  h = 0; staff_sum = 0
  for (day = 1; day <= 1500; day++) {
    asa_day = 0; occ_peak = 0
    for (slot = 0; slot <= 47; slot++) {
      calls = 20 + ((day * 13 + slot * 29) * 37) % 97
      if (slot >= 16 && slot < 36) calls = calls * 3
      aht = 180 + (slot % 5) * 20 + day % 7
      a = calls * aht / 1800
      n = int(a) + 1
      while (1) {
        pw = wait_chance(a, n)
        sl = 1 - pw * exp(-(n - a) * ANSWER_SECS / aht)
        if (sl >= TARGET) break
        n++
      }
      asa = pw * aht / (n - a)
      occ = a / n
      staff_sum += n
      asa_day += asa * calls
      if (occ > occ_peak) occ_peak = occ
      h = (h * 31 + n * 7 + int(asa * 100) + int(occ * 1000)) % 1000003
    }
    h = (h * 31 + int(asa_day) + int(occ_peak * 10000)) % 1000003
  }
  printf "%d %d\n", staff_sum, h
}
