' Call-volume forecasting over a generated series of hourly call counts: a moving average and its error, Holt exponential smoothing (level and trend) with its squared forecast error, and Poisson probabilities (Exp of k Log lambda less lambda less Log k!) that an hour's calls overrun the agents planned for it.
Dim profile, counts(), n, i, seed, logFact(200), hourMean(23)
profile = Array(4, 3, 2, 2, 3, 6, 14, 30, 55, 70, 76, 72, 65, 68, 71, 66, 58, 45, 33, 25, 18, 12, 8, 6)
n = 24 * 1000
ReDim counts(n - 1)
seed = 11
For i = 0 To n - 1
  seed = (seed * 1103 + 12345) Mod 65536
  counts(i) = profile(i Mod 24) + (seed \ 16) Mod 11 - 5
  If counts(i) < 0 Then counts(i) = 0
Next

logFact(0) = 0
For i = 1 To 200
  logFact(i) = logFact(i - 1) + Log(i)
Next

Function PoissonAtMost(lambda, cap)
  Dim k, total, lg
  total = 0
  lg = Log(lambda)
  For k = 0 To cap
    total = total + Exp(k * lg - lambda - logFact(k))
  Next
  PoissonAtMost = total
End Function

Function MovingError(win)
  Dim j, sum, ma, total
  sum = 0
  total = 0
  For j = 0 To n - 1
    sum = sum + counts(j)
    If j >= win Then sum = sum - counts(j - win)
    If j >= win - 1 Then
      ma = sum / win
      total = total + Abs(ma - counts(j))
    End If
  Next
  MovingError = total / (n - win + 1)
End Function

Function HoltError(alpha, beta)
  Dim j, level, trend, fc, e, prevLevel
  level = counts(0)
  trend = 0
  e = 0
  For j = 1 To n - 1
    fc = level + trend
    e = e + (counts(j) - fc) * (counts(j) - fc)
    prevLevel = level
    level = alpha * counts(j) + (1 - alpha) * (level + trend)
    trend = beta * (level - prevLevel) + (1 - beta) * trend
  Next
  HoltError = e / (n - 1)
End Function

Dim w, maErr, best, bestAlpha, a, b, he, risk, lambda, cap, day
maErr = 0
For w = 2 To 12
  maErr = maErr + MovingError(w)
Next
best = -1
bestAlpha = 0
For a = 1 To 9
  For b = 1 To 5
    he = HoltError(a / 10, b / 20)
    If best < 0 Or he < best Then
      best = he
      bestAlpha = a * 10 + b
    End If
  Next
Next

For i = 0 To 23
  hourMean(i) = 0
Next
For i = 0 To n - 1
  hourMean(i Mod 24) = hourMean(i Mod 24) + counts(i)
Next
For i = 0 To 23
  hourMean(i) = hourMean(i) / (n / 24)
  If hourMean(i) < 0.5 Then hourMean(i) = 0.5
Next
risk = 0
For day = 0 To 399
  For i = 0 To 23
    lambda = hourMean(i) * (1 + (day Mod 7) / 20)
    cap = Int(lambda) + 2 + day Mod 3
    risk = risk + (1 - PoissonAtMost(lambda, cap))
  Next
Next
WScript.Echo Int(maErr * 1000) & " " & Int(best * 1000) & " " & bestAlpha & " " & Int(risk * 100000)
