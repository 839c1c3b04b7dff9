# Call-volume forecasting over a generated series of hourly call counts: a moving average and its error, Holt exponential smoothing (level and trend) with its squared forecast error, and Poisson probabilities (Exp of k Log lambda less lambda less Log k!) that an hour's calls overrun the agents planned for it.
import math

profile = [4, 3, 2, 2, 3, 6, 14, 30, 55, 70, 76, 72, 65, 68, 71, 66, 58, 45, 33, 25, 18, 12, 8, 6]
n = 24 * 1000
counts = []
seed = 11
for i in range(n):
    seed = (seed * 1103 + 12345) % 65536
    v = profile[i % 24] + (seed // 16) % 11 - 5
    if v < 0:
        v = 0
    counts.append(v)

log_fact = [0.0] * 201
for i in range(1, 201):
    log_fact[i] = log_fact[i - 1] + math.log(i)


def poisson_at_most(lam, cap):
    total = 0.0
    lg = math.log(lam)
    for k in range(cap + 1):
        total += math.exp(k * lg - lam - log_fact[k])
    return total


def moving_error(win):
    s = 0
    total = 0.0
    for j in range(n):
        s += counts[j]
        if j >= win:
            s -= counts[j - win]
        if j >= win - 1:
            ma = s / win
            total += abs(ma - counts[j])
    return total / (n - win + 1)


def holt_error(alpha, beta):
    level = counts[0]
    trend = 0.0
    e = 0.0
    for j in range(1, n):
        fc = level + trend
        e += (counts[j] - fc) * (counts[j] - fc)
        prev_level = level
        level = alpha * counts[j] + (1 - alpha) * (level + trend)
        trend = beta * (level - prev_level) + (1 - beta) * trend
    return e / (n - 1)


ma_err = 0.0
for w in range(2, 13):
    ma_err += moving_error(w)
best = -1.0
best_alpha = 0
for a in range(1, 10):
    for b in range(1, 6):
        he = holt_error(a / 10, b / 20)
        if best < 0 or he < best:
            best = he
            best_alpha = a * 10 + b

hour_mean = [0.0] * 24
for i in range(n):
    hour_mean[i % 24] += counts[i]
for i in range(24):
    hour_mean[i] = hour_mean[i] / (n / 24)
    if hour_mean[i] < 0.5:
        hour_mean[i] = 0.5
risk = 0.0
for day in range(400):
    for i in range(24):
        lam = hour_mean[i] * (1 + (day % 7) / 20)
        cap = math.floor(lam) + 2 + day % 3
        risk += 1 - poisson_at_most(lam, cap)
print("%d %d %d %d" % (math.floor(ma_err * 1000), math.floor(best * 1000), best_alpha, math.floor(risk * 100000)))
