-- Caller queue ticks: each caller's priority, estimated wait and announced minutes come from small helper functions with locals, called from the loop.
local function nextRand(s)
  return (s * 1103 + 12345) % 65536
end

local function clamp(v, lo, hi)
  if v < lo then
    return lo
  elseif v > hi then
    return hi
  else
    return v
  end
end

local function priority(waited, tier)
  local base = waited // 10
  local bonus
  if tier == 2 then
    bonus = 50
  else
    bonus = tier * 10
  end
  return clamp(base + bonus, 0, 100)
end

local function waitEstimate(position, agents, avgSec)
  local rounds = (position + agents - 1) // agents
  return clamp(rounds * avgSec, 30, 1800)
end

local function minutes(sec)
  local m = (sec + 59) // 60
  if m > 10 then m = 10 end
  return m
end

local s, h = 1, 0
for tick = 1, 600000 do
  s = nextRand(s)
  local tier = s % 3
  local waited = (s // 4) % 900
  local p = priority(waited, tier)
  local e = waitEstimate(tick % 40 + 1, 1 + s % 7, 180)
  h = (h * 31 + p + minutes(e)) % 1000003
end
print(h)
