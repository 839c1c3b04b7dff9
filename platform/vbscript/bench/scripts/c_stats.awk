# Call lengths of each day as Doubles: running mean and deviation, a moving average over the last 20 calls, the count of calls while it ran long, and a month of daily interest on the takings, in While loops.
BEGIN {
  h = 0
  s = 11
  rate = 0.0325 / 365
  for (day = 1; day <= 2800; day++) {
    n = 500 + (day % 50)
    mean = 0; m2 = 0; wsum = 0; ma = 0; long_calls = 0
    for (k = 0; k < 20; k++) win[k] = 0
    i = 0
    while (i < n) {
      s = (s * 1103 + 12345) % 65536
      x = (s % 3000) / 10 + 5.5
      i++
      delta = x - mean
      mean = mean + delta / i
      m2 = m2 + delta * (x - mean)
      wsum = wsum + x - win[i % 20]
      win[i % 20] = x
      if (i >= 20) ma = wsum / 20
      if (ma > mean * 1.25) long_calls++
    }
    sd = sqrt(m2 / (n - 1))
    bal = mean * n * 0.05
    k = 0
    while (k < 30) {
      bal = bal * (1 + rate) + sd / 10
      k++
    }
    h = (h * 31 + int(mean * 100) + int(sd * 100) + long_calls + int(bal)) % 1000003
  }
  printf "%d\n", h
}
