-- Call-volume forecasting over a generated series of hourly call counts: a moving average and its error, Holt exponential smoothing (level and trend) with its squared forecast error, and Poisson probabilities (Exp of k Log lambda less lambda less Log k!) that an hour's calls overrun the agents planned for it.
local profile = { 4, 3, 2, 2, 3, 6, 14, 30, 55, 70, 76, 72, 65, 68, 71, 66, 58, 45, 33, 25, 18, 12, 8, 6 }
local n = 24 * 1000
local counts = {}
local seed = 11
for i = 0, n - 1 do
  seed = (seed * 1103 + 12345) % 65536
  local v = profile[i % 24 + 1] + (seed // 16) % 11 - 5
  if v < 0 then v = 0 end
  counts[i] = v
end

local logFact = { [0] = 0 }
for i = 1, 200 do
  logFact[i] = logFact[i - 1] + math.log(i)
end

local function poissonAtMost(lambda, cap)
  local total = 0
  local lg = math.log(lambda)
  for k = 0, cap do
    total = total + math.exp(k * lg - lambda - logFact[k])
  end
  return total
end

local function movingError(win)
  local sum, total = 0, 0
  for j = 0, n - 1 do
    sum = sum + counts[j]
    if j >= win then sum = sum - counts[j - win] end
    if j >= win - 1 then
      local ma = sum / win
      total = total + math.abs(ma - counts[j])
    end
  end
  return total / (n - win + 1)
end

local function holtError(alpha, beta)
  local level, trend, e = counts[0], 0, 0
  for j = 1, n - 1 do
    local fc = level + trend
    e = e + (counts[j] - fc) * (counts[j] - fc)
    local prevLevel = level
    level = alpha * counts[j] + (1 - alpha) * (level + trend)
    trend = beta * (level - prevLevel) + (1 - beta) * trend
  end
  return e / (n - 1)
end

local maErr = 0
for w = 2, 12 do
  maErr = maErr + movingError(w)
end
local best, bestAlpha = -1, 0
for a = 1, 9 do
  for b = 1, 5 do
    local he = holtError(a / 10, b / 20)
    if best < 0 or he < best then
      best = he
      bestAlpha = a * 10 + b
    end
  end
end

local hourMean = {}
for i = 0, 23 do hourMean[i] = 0 end
for i = 0, n - 1 do
  hourMean[i % 24] = hourMean[i % 24] + counts[i]
end
for i = 0, 23 do
  hourMean[i] = hourMean[i] / (n / 24)
  if hourMean[i] < 0.5 then hourMean[i] = 0.5 end
end
local risk = 0
for day = 0, 399 do
  for i = 0, 23 do
    local lambda = hourMean[i] * (1 + (day % 7) / 20)
    local cap = math.floor(lambda) + 2 + day % 3
    risk = risk + (1 - poissonAtMost(lambda, cap))
  end
end
print(math.floor(maErr * 1000) .. " " .. math.floor(best * 1000) .. " " .. bestAlpha .. " " .. math.floor(risk * 100000))
