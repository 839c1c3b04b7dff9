-- Opening hours worked out without date functions: times of the week held as seconds, helpers with locals turn them into hhmmss clock numbers and back, say whether a moment falls in a day's opening hours (with a lunch break on some days), add minutes across midnight and the week's end, and find the next opening for calls that come in while closed.
local openAt = { [0] = 0, 83000, 80000, 80000, 80000, 80000, 93000 }
local closeAt = { [0] = 0, 173000, 200000, 200000, 200000, 180000, 130000 }
local lunchAt = { [0] = 0, 123000, 0, 130000, 0, 123000, 0 }

local WEEK_SECONDS = 604800
local DAY_SECONDS = 86400

local function secondsToClock(secs)
  local h = secs // 3600
  local m = (secs // 60) % 60
  local s = secs % 60
  return h * 10000 + m * 100 + s
end

local function clockToSeconds(clock)
  local h = clock // 10000
  local m = (clock // 100) % 100
  local s = clock % 100
  return h * 3600 + m * 60 + s
end

local function isBusinessHour(t)
  local day = t // DAY_SECONDS
  local secs = t % DAY_SECONDS
  if openAt[day] == 0 then return false end
  local opens = clockToSeconds(openAt[day])
  local closes = clockToSeconds(closeAt[day])
  if secs < opens or secs >= closes then return false end
  if lunchAt[day] > 0 then
    local lunch = clockToSeconds(lunchAt[day])
    if secs >= lunch and secs < lunch + 2700 then return false end
  end
  return true
end

local function addMinutes(t, mins)
  local total = t + mins * 60
  return total % WEEK_SECONDS
end

local function nextOpening(t)
  local day = t // DAY_SECONDS
  local secs = t % DAY_SECONDS
  if lunchAt[day] > 0 then
    local lunch = clockToSeconds(lunchAt[day])
    if secs >= lunch and secs < lunch + 2700 then
      return day * DAY_SECONDS + lunch + 2700
    end
  end
  for k = 0, 7 do
    local d = (day + k) % 7
    if openAt[d] > 0 then
      local opens = clockToSeconds(openAt[d])
      if k > 0 or secs < opens then
        return d * DAY_SECONDS + opens
      end
    end
  end
  return t
end

local function wait(fromT, toT)
  local w = toT - fromT
  if w < 0 then w = w + WEEK_SECONDS end
  return w
end

local seed, h = 5, 0
local answered, closed, overran, waited = 0, 0, 0, 0
for i = 1, 300000 do
  seed = (seed * 1103 + 12345) % 65536
  local t = (seed * 10 + i * 7) % WEEK_SECONDS
  local length = seed % 47 + 1
  if isBusinessHour(t) then
    answered = answered + 1
    local finish = addMinutes(t, length)
    if not isBusinessHour(finish) then overran = overran + 1 end
    h = (h * 31 + secondsToClock(finish % DAY_SECONDS) + finish // DAY_SECONDS) % 1000003
  else
    closed = closed + 1
    local opening = nextOpening(t)
    waited = (waited + wait(t, opening) // 60) % 1000003
    h = (h * 31 + secondsToClock(opening % DAY_SECONDS) + clockToSeconds(secondsToClock(t % DAY_SECONDS)) % 977) % 1000003
  end
end
print(answered .. " " .. closed .. " " .. overran .. " " .. waited .. " " .. h)
