# Call-volume forecasting over a generated series of hourly call counts: a moving average and its error, Holt exponential smoothing (level and trend) with its squared forecast error, and Poisson probabilities (Exp of k Log lambda less lambda less Log k!) that an hour's calls overrun the agents planned for it.
function poisson_at_most(lambda, cap,    k, total, lg) {
  total = 0
  lg = log(lambda)
  for (k = 0; k <= cap; k++) total += exp(k * lg - lambda - log_fact[k])
  return total
}

function moving_error(win,    j, sum, ma, total) {
  sum = 0
  total = 0
  for (j = 0; j < n; j++) {
    sum += counts[j]
    if (j >= win) sum -= counts[j - win]
    if (j >= win - 1) {
      ma = sum / win
      total += ma > counts[j] ? ma - counts[j] : counts[j] - ma
    }
  }
  return total / (n - win + 1)
}

function holt_error(alpha, beta,    j, level, trend, fc, e, prev_level) {
  level = counts[0]
  trend = 0
  e = 0
  for (j = 1; j < n; j++) {
    fc = level + trend
    e += (counts[j] - fc) * (counts[j] - fc)
    prev_level = level
    level = alpha * counts[j] + (1 - alpha) * (level + trend)
    trend = beta * (level - prev_level) + (1 - beta) * trend
  }
  return e / (n - 1)
}

BEGIN {
  split("4 3 2 2 3 6 14 30 55 70 76 72 65 68 71 66 58 45 33 25 18 12 8 6", profile, " ")
  n = 24 * 1000
  seed = 11
  for (i = 0; i < n; i++) {
    seed = (seed * 1103 + 12345) % 65536
    v = profile[i % 24 + 1] + int(seed / 16) % 11 - 5
    if (v < 0) v = 0
    counts[i] = v
  }
  log_fact[0] = 0
  for (i = 1; i <= 200; i++) log_fact[i] = log_fact[i - 1] + log(i)

  ma_err = 0
  for (w = 2; w <= 12; w++) ma_err += moving_error(w)
  best = -1
  best_alpha = 0
  for (a = 1; a <= 9; a++)
    for (b = 1; b <= 5; b++) {
      he = holt_error(a / 10, b / 20)
      if (best < 0 || he < best) {
        best = he
        best_alpha = a * 10 + b
      }
    }

  for (i = 0; i < 24; i++) hour_mean[i] = 0
  for (i = 0; i < n; i++) hour_mean[i % 24] += counts[i]
  for (i = 0; i < 24; i++) {
    hour_mean[i] = hour_mean[i] / (n / 24)
    if (hour_mean[i] < 0.5) hour_mean[i] = 0.5
  }
  risk = 0
  for (day = 0; day < 400; day++)
    for (i = 0; i < 24; i++) {
      lambda = hour_mean[i] * (1 + (day % 7) / 20)
      cap = int(lambda) + 2 + day % 3
      risk += 1 - poisson_at_most(lambda, cap)
    }
  printf "%d %d %d %d\n", int(ma_err * 1000), int(best * 1000), best_alpha, int(risk * 100000)
}
