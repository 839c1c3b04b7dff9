-- Thirty phone lines served together: each line's state, timer, retry count and buffer of keyed digits kept in arrays, one Function per state taking the line's next event and handing back its next state, driven round-robin tick by tick with a pseudo-random event per line.
local LINES = 30
local IDLE, RINGING, GREETING, MENU, PIN, QUEUED, TALKING, WRAPUP = 0, 1, 2, 3, 4, 5, 6, 7
local state, lineTimer, retries, digits, visits = {}, {}, {}, {}, {}
local seed, freeAgents, answered, abandoned, refused, talkTime, pinsOk = 5, 6, 0, 0, 0, 0, 0

local function nextEvent()
  seed = (seed * 1103 + 12345) % 65536
  return (seed // 16) % 12
end

local function onIdle(ln, ev)
  if ev == 0 then
    lineTimer[ln] = 0
    retries[ln] = 0
    digits[ln] = ""
    return RINGING
  end
  return IDLE
end

local function onRinging(ln, ev)
  lineTimer[ln] = lineTimer[ln] + 1
  if ev == 11 then
    abandoned = abandoned + 1
    return IDLE
  elseif ev < 4 or lineTimer[ln] >= 4 then
    answered = answered + 1
    lineTimer[ln] = 0
    return GREETING
  end
  return RINGING
end

local function onGreeting(ln, ev)
  lineTimer[ln] = lineTimer[ln] + 1
  if ev == 11 then
    abandoned = abandoned + 1
    return IDLE
  elseif lineTimer[ln] >= 3 then
    lineTimer[ln] = 0
    digits[ln] = ""
    return MENU
  end
  return GREETING
end

local function onMenu(ln, ev)
  lineTimer[ln] = lineTimer[ln] + 1
  local nxt = MENU
  if ev == 11 then
    abandoned = abandoned + 1
    nxt = IDLE
  elseif ev < 10 then
    local key = tostring(ev)
    lineTimer[ln] = 0
    if key == "1" then
      digits[ln] = ""
      nxt = PIN
    elseif key == "2" or key == "3" then
      nxt = QUEUED
    elseif key == "9" then
      nxt = GREETING
    else
      retries[ln] = retries[ln] + 1
    end
  elseif lineTimer[ln] >= 3 then
    lineTimer[ln] = 0
    retries[ln] = retries[ln] + 1
  end
  if nxt == MENU and retries[ln] >= 3 then
    refused = refused + 1
    nxt = IDLE
  end
  return nxt
end

local function onPin(ln, ev)
  if ev == 11 then
    abandoned = abandoned + 1
    return IDLE
  elseif ev < 10 then
    digits[ln] = digits[ln] .. ev
    if #digits[ln] == 4 then
      local sum = 0
      for i = 1, 4 do
        sum = sum + tonumber(string.sub(digits[ln], i, i))
      end
      if sum % 3 ~= 0 then
        pinsOk = pinsOk + 1
        lineTimer[ln] = 0
        return QUEUED
      end
      retries[ln] = retries[ln] + 1
      digits[ln] = ""
      if retries[ln] >= 3 then
        refused = refused + 1
        return IDLE
      end
    end
  end
  return PIN
end

local function onQueued(ln, ev)
  lineTimer[ln] = lineTimer[ln] + 1
  if ev == 11 or lineTimer[ln] > 40 then
    abandoned = abandoned + 1
    return IDLE
  elseif freeAgents > 0 and ev < 6 then
    freeAgents = freeAgents - 1
    lineTimer[ln] = 0
    return TALKING
  end
  return QUEUED
end

local function onTalking(ln, ev)
  lineTimer[ln] = lineTimer[ln] + 1
  if ev == 11 or lineTimer[ln] > 25 then
    talkTime = talkTime + lineTimer[ln]
    lineTimer[ln] = 0
    return WRAPUP
  end
  return TALKING
end

local function onWrapUp(ln, ev)
  lineTimer[ln] = lineTimer[ln] + 1
  if lineTimer[ln] >= 2 then
    freeAgents = freeAgents + 1
    return IDLE
  end
  return WRAPUP
end

for s = 0, 7 do visits[s] = 0 end
for ln = 0, LINES - 1 do
  state[ln] = IDLE
  lineTimer[ln] = 0
  retries[ln] = 0
  digits[ln] = ""
end
for tick = 1, 40000 do
  for ln = 0, LINES - 1 do
    local ev = nextEvent()
    local s = state[ln]
    visits[s] = visits[s] + 1
    if s == IDLE then s = onIdle(ln, ev)
    elseif s == RINGING then s = onRinging(ln, ev)
    elseif s == GREETING then s = onGreeting(ln, ev)
    elseif s == MENU then s = onMenu(ln, ev)
    elseif s == PIN then s = onPin(ln, ev)
    elseif s == QUEUED then s = onQueued(ln, ev)
    elseif s == TALKING then s = onTalking(ln, ev)
    elseif s == WRAPUP then s = onWrapUp(ln, ev)
    end
    state[ln] = s
  end
end
local h = 0
for s = 0, 7 do
  h = (h * 31 + visits[s]) % 1000003
end
print(h .. " " .. answered .. " " .. abandoned .. " " .. refused .. " " .. pinsOk .. " " .. talkTime .. " " .. freeAgents)
