' Jitter and latency of RTP-like packet streams in Doubles: each packet's transit from its send and arrival stamps, the interarrival jitter estimate, running mean and variance of transit by Welford's method, an exponential filter of latency and a clamped quality score through Min/Max functions, in For loops over arrays of Doubles.
Const NP = 400
Dim sent(399), arrived(399)

Function MinD(a, b)
  If a < b Then MinD = a Else MinD = b
End Function

Function MaxD(a, b)
  If a > b Then MaxD = a Else MaxD = b
End Function

Dim st, k, s, jit, mean, m2, delta, transit, prev, ewma, worst, spikes, sd, score, h
h = 0: s = 17
For st = 1 To 2500
  For k = 0 To NP - 1
    s = (s * 1103 + 12345) Mod 65536
    sent(k) = k * 20 + st * 0.125
    arrived(k) = sent(k) + 38.5 + (s Mod 400) / 16
    If s Mod 97 = 0 Then arrived(k) = arrived(k) + 120.25
  Next
  jit = 0: mean = 0: m2 = 0: ewma = 40: worst = 0: spikes = 0
  prev = arrived(0) - sent(0)
  For k = 0 To NP - 1
    transit = arrived(k) - sent(k)
    delta = transit - mean
    mean = mean + delta / (k + 1)
    m2 = m2 + delta * (transit - mean)
    jit = jit + (Abs(transit - prev) - jit) / 16
    prev = transit
    ewma = 0.875 * ewma + 0.125 * MinD(transit, 150)
    worst = MaxD(worst, transit)
    If transit > mean + 50 Then spikes = spikes + 1
  Next
  sd = Sqr(m2 / (NP - 1))
  score = MaxD(1, MinD(5, 4.5 - jit / 10 - (ewma - 40) / 40))
  h = (h * 31 + Int(mean * 100) + Int(sd * 100) + Int(jit * 1000) + Int(ewma * 100) + Int(score * 100) + Int(worst) + spikes) Mod 1000003
Next
WScript.Echo h
