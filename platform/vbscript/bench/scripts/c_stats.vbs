' Call lengths of each day as Doubles: running mean and deviation, a moving average over the last 20 calls, the count of calls while it ran long, and a month of daily interest on the takings, in While loops.
Dim win(19), day, s, n, i, k, x, mean, m2, delta, sd, ma, wsum, longCalls, bal, rate, h
h = 0
s = 11
rate = 0.0325 / 365
For day = 1 To 2800
  n = 500 + (day Mod 50)
  mean = 0: m2 = 0: wsum = 0: ma = 0: longCalls = 0
  For k = 0 To 19
    win(k) = 0
  Next
  i = 0
  While i < n
    s = (s * 1103 + 12345) Mod 65536
    x = (s Mod 3000) / 10 + 5.5
    i = i + 1
    delta = x - mean
    mean = mean + delta / i
    m2 = m2 + delta * (x - mean)
    wsum = wsum + x - win(i Mod 20)
    win(i Mod 20) = x
    If i >= 20 Then ma = wsum / 20
    If ma > mean * 1.25 Then longCalls = longCalls + 1
  Wend
  sd = Sqr(m2 / (n - 1))
  bal = mean * n * 0.05
  k = 0
  While k < 30
    bal = bal * (1 + rate) + sd / 10
    k = k + 1
  Wend
  h = (h * 31 + Int(mean * 100) + Int(sd * 100) + longCalls + Int(bal)) Mod 1000003
Next
WScript.Echo h
