-- Caller profiles: Caller objects kept in a Dictionary by phone number, looked up for each call (or made and added when new), their calls, minutes, tier and last menu choice updated, and every so often the profiles walked with For Each over the Items to count tiers and minutes.
local Caller = {}
Caller.__index = Caller

function Caller.new(num)
  return setmetatable({ number = num, calls = 0, minutes = 0, tier = 0, lastChoice = "", blocked = false }, Caller)
end

function Caller:addCall(mins, choice)
  self.calls = self.calls + 1
  self.minutes = self.minutes + mins
  self.lastChoice = choice
  if self.calls % 8 == 0 and self.tier < 3 then self.tier = self.tier + 1 end
end

function Caller:averageMinutes()
  if self.calls == 0 then return 0 end
  return self.minutes // self.calls
end

local profiles, count = {}, 0
local seed, created, h, blocked = 9, 0, 0, 0
for i = 0, 499 do
  local c = Caller.new("0161" .. (3000000 + i * 3))
  profiles[c.number] = c
  count = count + 1
  created = created + 1
end
for i = 1, 300000 do
  seed = (seed * 1103 + 12345) % 65536
  local num = "0161" .. (3000000 + (seed // 16) % 2000)
  seed = (seed * 1103 + 12345) % 65536
  local mins = (seed // 8) % 30 + 1
  local k = (seed // 256) % 5 + 1
  local choice = string.sub("12349", k, k)
  local c = profiles[num]
  if not c then
    c = Caller.new(num)
    profiles[num] = c
    count = count + 1
    created = created + 1
  end
  if c.blocked then
    blocked = blocked + 1
  else
    c:addCall(mins, choice)
    if choice == "9" and c:averageMinutes() < 3 then c.blocked = true end
  end
  if i % 3000 == 0 then
    local gold, busy, talk = 0, 0, 0
    for _, item in pairs(profiles) do
      if item.tier >= 2 then gold = gold + 1 end
      if item.lastChoice == "2" then busy = busy + 1 end
      talk = talk + item.minutes
    end
    h = (h * 31 + gold * 7 + busy * 3 + talk) % 1000003
  end
end
print(h .. " " .. count .. " " .. created .. " " .. blocked)
