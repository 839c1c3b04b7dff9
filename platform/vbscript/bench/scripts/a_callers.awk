# Caller statistics: calls from a pool of numbers counted per caller in dictionaries, repeat callers flagged, idle callers expired and the busiest found by walking the keys.
BEGIN {
  seed = 3; check = 0; expired = 0; ncalls = 0; nflagged = 0
  for (t = 1; t <= 200000; t++) {
    seed = (seed * 171 + 11) % 30269
    if (seed % 4 == 0) num = "07700" (900100 + int(seed / 4) % 60)
    else num = "0113" (4960000 + (seed * 7) % 24000)
    d = 10 + (seed * 13) % 600
    if (num in calls) {
      n = ++calls[num]
      secs[num] += d
      if (n == 5) { flagged[num] = t; nflagged++ }
    } else {
      calls[num] = 1
      secs[num] = d
      ncalls++
    }
    last[num] = t
    if (t % 20000 == 0) {
      for (k in last) {
        if (t - last[k] > 6000) {
          delete calls[k]; delete secs[k]; delete last[k]
          ncalls--
          if (k in flagged) { delete flagged[k]; nflagged-- }
          expired++
        }
      }
      top = ""; topN = 0
      for (k in calls) {
        n = calls[k]
        if (n > topN || (n == topN && k < top)) { top = k; topN = n }
      }
      total = 0
      for (k in secs) total += secs[k]
      check = (check * 31 + ncalls + nflagged + topN + secs[top] % 1000 + substr(top, length(top) - 3) + total % 977) % 1000003
    }
  }
  print ncalls " " nflagged " " expired " " top " " check
}
