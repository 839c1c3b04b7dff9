-- Agents with skills answer calls from a ring-buffer queue: the queue's size sits behind Property Get/Let and its methods call each other through Me, agents are made with New in a loop and kept in an array, each holding a Skill object, and every call goes to the best-scored free agent.
local Skill = {}
Skill.__index = Skill
function Skill.new() return setmetatable({ level = 0 }, Skill) end
function Skill:getLevel() return self.level end
function Skill:setLevel(v)
  if v < 1 then
    self.level = 1
  elseif v > 9 then
    self.level = 9
  else
    self.level = v
  end
end
function Skill:covers(need) return self.level >= need end

local PhoneCall = {}
PhoneCall.__index = PhoneCall
function PhoneCall.new() return setmetatable({ number = 0, need = 0, length = 0, arrived = 0 }, PhoneCall) end

local Agent = {}
Agent.__index = Agent
function Agent.new() return setmetatable({ id = 0, skill = nil, busyUntil = 0, handled = 0, talk = 0 }, Agent) end
function Agent:init(n, lvl)
  self.id = n
  self.skill = Skill.new()
  self.skill:setLevel(lvl)
  self.busyUntil = 0; self.handled = 0; self.talk = 0
end
function Agent:getSkill() return self.skill end
function Agent:getHandled() return self.handled end
function Agent:getTalk() return self.talk end
function Agent:isFree(t) return self.busyUntil <= t end
function Agent:score(c, t)
  if not self:isFree(t) then
    return -1
  elseif not self.skill:covers(c.need) then
    return -1
  else
    return 100 - (self.skill:getLevel() - c.need) * 10 - self.handled % 7
  end
end
function Agent:addTalk(n) self.talk = self.talk + n end
function Agent:take(c, t)
  self.busyUntil = t + c.length
  self.handled = self.handled + 1
  self:addTalk(c.length)
  if self.handled % 25 == 0 then self.skill:setLevel(self.skill:getLevel() + 1) end
end

local CallRing = {}
CallRing.__index = CallRing
function CallRing.new() return setmetatable({ buf = {}, head = 0, count = 0, cap = 0, dropped = 0 }, CallRing) end
function CallRing:getCapacity() return self.cap end
function CallRing:setCapacity(n)
  self.buf = {}
  self.cap = n; self.head = 0; self.count = 0
end
function CallRing:getCount() return self.count end
function CallRing:getDropped() return self.dropped end
function CallRing:isFull() return self.count == self.cap end
function CallRing:front() return self.buf[self.head] end
function CallRing:pop()
  local c = self.buf[self.head]
  self.buf[self.head] = nil
  self.head = (self.head + 1) % self.cap
  self.count = self.count - 1
  return c
end
function CallRing:dropOldest()
  self:pop()
  self.dropped = self.dropped + 1
end
function CallRing:push(c)
  if self:isFull() then self:dropOldest() end
  self.buf[(self.head + self.count) % self.cap] = c
  self.count = self.count + 1
end

local NAGENTS = 16
local agents = {}
for i = 0, NAGENTS - 1 do
  agents[i] = Agent.new()
  agents[i]:init(i, 1 + i % 6)
end
local q = CallRing.new()
q:setCapacity(12)
local s, h, served, waited = 7, 0, 0, 0
for t = 1, 40000 do
  s = (s * 1103 + 12345) % 65536
  if s % 3 ~= 0 then
    local c = PhoneCall.new()
    c.number = s; c.need = 1 + s % 5; c.length = 6 + s % 41; c.arrived = t
    q:push(c)
  end
  while q:getCount() > 0 do
    local c = q:front()
    local best, bestScore = -1, -1
    for i = 0, NAGENTS - 1 do
      local sc = agents[i]:score(c, t)
      if sc > bestScore then bestScore = sc; best = i end
    end
    if best < 0 then break end
    q:pop()
    agents[best]:take(c, t)
    waited = waited + t - c.arrived
    served = served + 1
    h = (h * 31 + best * 7 + c.need) % 1000003
  end
end
for i = 0, NAGENTS - 1 do
  h = (h * 31 + agents[i]:getHandled() + agents[i]:getTalk() % 1000 + agents[i]:getSkill():getLevel()) % 1000003
end
h = (h * 31 + served) % 1000003
h = (h * 31 + q:getDropped()) % 1000003
h = (h * 31 + waited % 1000003) % 1000003
print(h)
