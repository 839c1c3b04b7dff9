# Service level of a queue as Doubles: call lengths and waits smoothed by fast and slow weighted moving averages, the share answered within 20 s per interval, and the 90th percentile of call length from a decaying bucketed histogram.
BEGIN {
  BUCKETS = 60
  for (b = 0; b < BUCKETS; b++) hist[b] = 0
  fast = 0; slow = 0; sl_avg = 0; calls = 0; in_target = 0; weight = 0; chk = 0
  s = 11
  for (i = 1; i <= 480000; i++) {
    s = (s * 1103 + 12345) % 65536
    len = 20 + (s % 1000) / 7.3 + int(s / 1000) * 1.25
    wait = (int(s / 16) % 61) / 1.7
    fast = fast * 0.9 + len * 0.1
    slow = slow * 0.99 + len * 0.01
    calls++
    if (wait <= 20) in_target++
    b = int(len / 5)
    if (b > BUCKETS - 1) b = BUCKETS - 1
    hist[b] = hist[b] + 1
    weight = weight + 1
    if (i % 250 == 0) {
      sl = in_target / calls * 100
      sl_avg = sl_avg * 0.8 + sl * 0.2
      target = weight * 0.9
      cum = 0
      b = 0
      while (cum + hist[b] < target) {
        cum = cum + hist[b]
        b++
      }
      p90 = (b + (target - cum) / hist[b]) * 5
      for (k = 0; k < BUCKETS; k++) hist[k] = hist[k] * 0.75
      weight = weight * 0.75
      calls = 0; in_target = 0
      chk = (chk * 7 + int(p90 * 100) + int(sl_avg * 1000) + int(fast * 10) + int(slow * 10)) % 1000003
    }
  }
  print chk
}
