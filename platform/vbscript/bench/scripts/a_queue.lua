-- A call centre: callers are objects held in ring-buffer queues by priority, free agents take the next caller, callers waiting too long hang up, and each call is charged to the caller's prepaid account.
local Account = {}
Account.__index = Account
function Account.new() return setmetatable({ balance = 0, charged = 0 }, Account) end
function Account:open(amount) self.balance = amount; self.charged = 0 end
function Account:getBalance() return self.balance end
function Account:getCharged() return self.charged end
function Account:charge(amount)
  if amount > self.balance then
    return false
  else
    self.balance = self.balance - amount
    self.charged = self.charged + amount
    return true
  end
end
function Account:topUp(amount) self.balance = self.balance + amount end

local Caller = {}
Caller.__index = Caller
function Caller.new() return setmetatable({ number = 0, arrived = 0, vip = false, account = nil }, Caller) end
function Caller:getAccount() return self.account end
function Caller:setAccount(a) self.account = a end

local CallQueue = {}
CallQueue.__index = CallQueue
function CallQueue.new() return setmetatable({ slots = {}, head = 0, tail = 0, count = 0, size = 0 }, CallQueue) end
function CallQueue:init(size)
  self.slots = {}
  self.size = size; self.head = 0; self.tail = 0; self.count = 0
end
function CallQueue:getCount() return self.count end
function CallQueue:getFront() return self.slots[self.head] end
function CallQueue:push(c)
  if self.count == self.size then
    return false
  else
    self.slots[self.tail] = c
    self.tail = (self.tail + 1) % self.size
    self.count = self.count + 1
    return true
  end
end
function CallQueue:pop()
  local c = self.slots[self.head]
  self.slots[self.head] = false
  self.head = (self.head + 1) % self.size
  self.count = self.count - 1
  return c
end

local Agent = {}
Agent.__index = Agent
function Agent.new() return setmetatable({ busyUntil = 0, handled = 0, talkTime = 0 }, Agent) end

local accounts, agents = {}, {}
for i = 0, 199 do
  accounts[i] = Account.new()
  accounts[i]:open(500 + (i * 37) % 1000)
end
for i = 0, 5 do
  agents[i] = Agent.new()
end
local vipQ = CallQueue.new(); vipQ:init(16)
local normalQ = CallQueue.new(); normalQ:init(20)
local seed, dropped, abandoned, refused, waitSum = 1, 0, 0, 0, 0
for tick = 1, 250000 do
  seed = (seed * 125 + 3) % 8191
  if seed % 3 ~= 0 then
    local c = Caller.new()
    c.number = seed % 200
    c.arrived = tick
    c.vip = (seed % 11 == 0)
    c:setAccount(accounts[c.number])
    local ok
    if c.vip then ok = vipQ:push(c) else ok = normalQ:push(c) end
    if not ok then dropped = dropped + 1 end
  end
  while normalQ:getCount() > 0 do
    if tick - normalQ:getFront().arrived <= 40 then break end
    normalQ:pop()
    abandoned = abandoned + 1
  end
  for i = 0, 5 do
    local a = agents[i]
    if a.busyUntil <= tick then
      local c
      if vipQ:getCount() > 0 then
        c = vipQ:pop()
      elseif normalQ:getCount() > 0 then
        c = normalQ:pop()
      else
        break
      end
      local length = 3 + (seed + i * 7) % 17
      if c:getAccount():charge(length * 2) then
        a.busyUntil = tick + length
        a.handled = a.handled + 1
        a.talkTime = a.talkTime + length
        waitSum = waitSum + tick - c.arrived
      else
        refused = refused + 1
        c:getAccount():topUp(300)
      end
    end
  end
end
local check = waitSum % 1000003
for i = 0, 5 do
  check = (check * 7 + agents[i].handled * (i + 1) + agents[i].talkTime) % 1000003
end
for i = 0, 199 do
  check = (check * 3 + accounts[i]:getBalance() + accounts[i]:getCharged()) % 1000003
end
print(dropped .. " " .. abandoned .. " " .. refused .. " " .. waitSum .. " " .. check)
