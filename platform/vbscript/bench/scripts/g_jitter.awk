# Jitter and latency of RTP-like packet streams in Doubles: each packet's transit from its send and arrival stamps, the interarrival jitter estimate, running mean and variance of transit by Welford's method, an exponential filter of latency and a clamped quality score through Min/Max functions, in For loops over arrays of Doubles.
function min_d(a, b) {
  return a < b ? a : b
}

function max_d(a, b) {
  return a > b ? a : b
}

function abs_d(x) {
  return x < 0 ? -x : x
}

BEGIN {
  NP = 400
  h = 0; s = 17
  for (st = 1; st <= 2500; st++) {
    for (k = 0; k < NP; k++) {
      s = (s * 1103 + 12345) % 65536
      sent[k] = k * 20 + st * 0.125
      arrived[k] = sent[k] + 38.5 + (s % 400) / 16
      if (s % 97 == 0) arrived[k] = arrived[k] + 120.25
    }
    jit = 0; mean = 0; m2 = 0; ewma = 40; worst = 0; spikes = 0
    prev = arrived[0] - sent[0]
    for (k = 0; k < NP; k++) {
      transit = arrived[k] - sent[k]
      delta = transit - mean
      mean = mean + delta / (k + 1)
      m2 = m2 + delta * (transit - mean)
      jit = jit + (abs_d(transit - prev) - jit) / 16
      prev = transit
      ewma = 0.875 * ewma + 0.125 * min_d(transit, 150)
      worst = max_d(worst, transit)
      if (transit > mean + 50) spikes++
    }
    sd = sqrt(m2 / (NP - 1))
    score = max_d(1, min_d(5, 4.5 - jit / 10 - (ewma - 40) / 40))
    h = (h * 31 + int(mean * 100) + int(sd * 100) + int(jit * 1000) + int(ewma * 100) + int(score * 100) + int(worst) + spikes) % 1000003
  }
  printf "%d\n", h
}
