-- A call-routing session model: each caller presses a string of keys through a
-- menu tree read from tables, the prompts played are put together as text, and
-- a transfer routes the caller's number by its longest known prefix.
local prompts = {}
prompts[0] = "Welcome, for accounts press 1, for support press 2"
prompts[1] = "Accounts: balance 1, payments 2, statements 3"
prompts[2] = "Support: faults 1, new line 2, other 3"
prompts[3] = "Payments: card 1, direct debit 2"
prompts[4] = "Faults: line 1, broadband 2, mobile 3"
prompts[5] = "Sorry, that is not a valid choice"
prompts[6] = "Please hold while we connect you to"
local queues = { [0] = "billing", "engineers", "sales", "operator" }

local nextMenu = {}
for m = 0, 4 do
  nextMenu[m] = {}
  for k = 0, 11 do
    local v = (m * 7 + k * 3) % 10
    if k == 11 then
      nextMenu[m][k] = 0
    elseif v < 5 then
      nextMenu[m][k] = v
    elseif v == 5 then
      nextMenu[m][k] = -1
    else
      nextMenu[m][k] = 100 + v - 6
    end
  end
end

local routes = { ["0"] = 1, ["01"] = 2, ["013"] = 3, ["0207"] = 4, ["07"] = 5, ["0800"] = 6, ["09"] = 7 }

local function keyIndex(ch)
  if ch == "*" then return 10
  elseif ch == "#" then return 11
  else return string.byte(ch) - 48 end
end

local function routeOf(number)
  for n = 4, 1, -1 do
    local p = string.sub(number, 1, n)
    if routes[p] ~= nil then
      return routes[p]
    end
  end
  return 0
end

local function runCall(keysPressed, number)
  local menu, trunk = 0, 0
  local played = prompts[0]
  for p = 1, #keysPressed do
    local act = nextMenu[menu][keyIndex(string.sub(keysPressed, p, p))]
    if act < 0 then
      played = played .. "; " .. prompts[5] .. "; " .. prompts[menu]
    elseif act >= 100 then
      played = played .. "; " .. prompts[6] .. " " .. queues[act - 100]
      trunk = routeOf(number)
      break
    else
      menu = act
      played = played .. "; " .. prompts[menu]
    end
  end
  return played, trunk
end

local keyChars = "0123456789*#"
local prefixes = { [0] = "0113", "0207", "0800", "07700", "0161", "0909", "0131", "0345" }
local seed, check, transfers = 9, 0, 0
for i = 1, 50000 do
  local presses = ""
  for j = 1, 1 + i % 6 do
    seed = (seed * 57 + 13) % 4099
    local c = seed % 12 + 1
    presses = presses .. string.sub(keyChars, c, c)
  end
  local number = prefixes[seed % 8] .. (100000 + seed)
  local text, trunk = runCall(presses, number)
  if trunk > 0 then transfers = transfers + 1 end
  check = (check * 3 + #text + trunk) % 1000003
end
print(transfers .. " " .. check)
