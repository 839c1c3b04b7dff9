-- Jitter and latency of RTP-like packet streams in Doubles: each packet's transit from its send and arrival stamps, the interarrival jitter estimate, running mean and variance of transit by Welford's method, an exponential filter of latency and a clamped quality score through Min/Max functions, in For loops over arrays of Doubles.
local NP = 400
local sent, arrived = {}, {}

local function minD(a, b)
  if a < b then return a else return b end
end

local function maxD(a, b)
  if a > b then return a else return b end
end

local floor = math.floor
local h, s = 0, 17
for st = 1, 2500 do
  for k = 0, NP - 1 do
    s = (s * 1103 + 12345) % 65536
    sent[k] = k * 20 + st * 0.125
    arrived[k] = sent[k] + 38.5 + (s % 400) / 16
    if s % 97 == 0 then arrived[k] = arrived[k] + 120.25 end
  end
  local jit, mean, m2, ewma, worst, spikes = 0, 0, 0, 40, 0, 0
  local prev = arrived[0] - sent[0]
  for k = 0, NP - 1 do
    local transit = arrived[k] - sent[k]
    local delta = transit - mean
    mean = mean + delta / (k + 1)
    m2 = m2 + delta * (transit - mean)
    jit = jit + (math.abs(transit - prev) - jit) / 16
    prev = transit
    ewma = 0.875 * ewma + 0.125 * minD(transit, 150)
    worst = maxD(worst, transit)
    if transit > mean + 50 then spikes = spikes + 1 end
  end
  local sd = math.sqrt(m2 / (NP - 1))
  local score = maxD(1, minD(5, 4.5 - jit / 10 - (ewma - 40) / 40))
  h = (h * 31 + floor(mean * 100) + floor(sd * 100) + floor(jit * 1000) + floor(ewma * 100) + floor(score * 100) + floor(worst) + spikes) % 1000003
end
print(h)
