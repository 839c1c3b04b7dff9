-- A call flow driven by events: each event (ring, answer, digit, silence, tick, agent, busy, hangup) is dispatched on the call's state to one function per state, which moves the state and counts prompts, retries, transfers, abandoned calls and talk time.
local S_IDLE, S_GREET, S_MENU, S_COLLECT, S_QUEUE, S_AGENT, S_WRAP = 0, 1, 2, 3, 4, 5, 6
local state, digits = S_IDLE, ""
local retries, prompts, transfers, abandoned, talk, waited, calls, h = 0, 0, 0, 0, 0, 0, 0, 0

local function retry()
  retries = retries + 1
  prompts = prompts + 1
  if retries % 3 == 0 then
    state = S_QUEUE
    waited = 0
  end
end

local function abandon()
  abandoned = abandoned + 1
  h = (h * 7 + state) % 1000003
  state = S_IDLE
end

local function onIdle(ev, arg)
  if ev == "ring" then
    state = S_GREET
    prompts = prompts + 1
  end
end

local function onGreet(ev, arg)
  if ev == "answer" then
    state = S_MENU
    prompts = prompts + 1
  elseif ev == "hangup" then
    abandon()
  end
end

local function onMenu(ev, arg)
  if ev == "digit" then
    if arg == 1 then
      state = S_COLLECT
      digits = ""
      prompts = prompts + 1
    elseif arg == 2 then
      state = S_QUEUE
      waited = 0
    elseif arg == 9 then
      prompts = prompts + 1
    else
      retry()
    end
  elseif ev == "silence" then
    retry()
  elseif ev == "hangup" then
    abandon()
  end
end

local function onCollect(ev, arg)
  if ev == "digit" then
    if arg == 10 then
      if #digits >= 4 then
        h = (h * 31 + tonumber(digits) % 1000) % 1000003
        state = S_QUEUE
        waited = 0
      else
        digits = ""
        retry()
      end
    elseif #digits == 8 then
      digits = ""
      retry()
    else
      digits = digits .. arg
    end
  elseif ev == "silence" then
    retry()
  elseif ev == "hangup" then
    abandon()
  end
end

local function onQueue(ev, arg)
  if ev == "tick" then
    waited = waited + 1
    if waited % 4 == 0 then prompts = prompts + 1 end
  elseif ev == "agent" then
    state = S_AGENT
    transfers = transfers + 1
    h = (h * 31 + waited) % 1000003
  elseif ev == "busy" then
    state = S_MENU
    prompts = prompts + 2
  elseif ev == "hangup" then
    abandon()
  end
end

local function onAgent(ev, arg)
  if ev == "tick" or ev == "digit" or ev == "silence" then
    talk = talk + 1
  elseif ev == "hangup" then
    state = S_WRAP
  end
end

local function onWrap(ev, arg)
  if ev == "tick" then
    calls = calls + 1
    h = (h * 7 + talk + prompts) % 1000003
    state = S_IDLE
  end
end

local handlers = {[0] = onIdle, onGreet, onMenu, onCollect, onQueue, onAgent, onWrap}

local function nextEvent(r)
  if state == S_IDLE then return "ring" end
  if state == S_GREET then
    if r == 0 then return "hangup" else return "answer" end
  end
  if r <= 6 then return "digit" end
  if r <= 8 then return "silence" end
  if r == 14 or r == 15 then return "agent" end
  if r == 16 then return "busy" end
  if r == 17 then return "hangup" end
  return "tick"
end

local s = 3
for i = 1, 2500000 do
  s = (s * 1103 + 12345) % 65536
  local ev = nextEvent(s % 20)
  handlers[state](ev, (s // 20) % 11)
end
print((h + prompts * 3 + retries * 5 + transfers * 7 + abandoned * 11 + talk + calls) % 1000003)
