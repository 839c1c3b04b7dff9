-- Calls held in a linked list ordered by priority: call objects come from a factory function that reuses finished ones, agents take the best-scored call found by walking the list, bill it through the call's own methods and hand it back, and calls waiting too long are dropped.
local CallRec = {}
CallRec.__index = CallRec
function CallRec.new() return setmetatable({}, CallRec) end
function CallRec:init(num, prio, t)
  self.number, self.priority, self.arrived, self.talk, self.nextCall = num, prio, t, 0, nil
end
function CallRec:waited(now) return now - self.arrived end
function CallRec:score(now) return self.priority * 20 + self:waited(now) end
function CallRec:cost() return ((self.talk + 59) // 60) * (5 + self.priority * 2) end

local CallList = {}
CallList.__index = CallList
function CallList.new() return setmetatable({head = nil, count = 0}, CallList) end
function CallList:push(c)
  c.nextCall = self.head
  self.head = c
  self.count = self.count + 1
end
function CallList:pop()
  local c = self.head
  self.head = c.nextCall
  self.count = self.count - 1
  return c
end
function CallList:insert(c)
  local prev, cur = nil, self.head
  while cur ~= nil do
    if cur.priority < c.priority then break end
    prev = cur
    cur = cur.nextCall
  end
  c.nextCall = cur
  if prev == nil then self.head = c else prev.nextCall = c end
  self.count = self.count + 1
end
function CallList:unlink(prev, cur)
  if prev == nil then self.head = cur.nextCall else prev.nextCall = cur.nextCall end
  self.count = self.count - 1
end
function CallList:takeBest(now)
  local prev, cur = nil, self.head
  local best, bestPrev, top = nil, nil, -1
  while cur ~= nil do
    local sc = cur:score(now)
    if sc > top then
      top = sc
      best = cur
      bestPrev = prev
    end
    prev = cur
    cur = cur.nextCall
  end
  self:unlink(bestPrev, best)
  return best
end
function CallList:dropOlder(now, limit, pool)
  local prev, cur, n = nil, self.head, 0
  while cur ~= nil do
    local nxt = cur.nextCall
    if cur:waited(now) > limit then
      self:unlink(prev, cur)
      pool:push(cur)
      n = n + 1
    else
      prev = cur
    end
    cur = nxt
  end
  return n
end

local Agent = {}
Agent.__index = Agent
function Agent.new() return setmetatable({busy = 0, handled = 0, earned = 0, call = nil}, Agent) end
function Agent:take(c, now)
  self.call = c
  self.busy = c.priority + c.number % 5 + 1
  self.handled = self.handled + 1
  return c:waited(now)
end
function Agent:tick() self.busy = self.busy - 1 end
function Agent:finish()
  local c = self.call
  c.talk = (c.number % 7 + 1) * 45 + self.busy
  self.earned = self.earned + c:cost()
  self.call = nil
  return c
end

local function makeCall(pool, num, prio, t)
  local c
  if pool.count > 0 then c = pool:pop() else c = CallRec.new() end
  c:init(num, prio, t)
  return c
end

local queue, pool = CallList.new(), CallList.new()
local agents = {}
for a = 1, 4 do agents[a] = Agent.new() end
local s, h, dropped = 5, 0, 0
for t = 1, 200000 do
  s = (s * 1103 + 12345) % 65536
  if s % 3 ~= 0 then queue:insert(makeCall(pool, 10000 + s, s % 4, t)) end
  for a = 1, 4 do
    local ag = agents[a]
    if ag.busy > 0 then
      ag:tick()
      if ag.busy == 0 then pool:push(ag:finish()) end
    elseif queue.count > 0 then
      h = (h * 31 + ag:take(queue:takeBest(t), t)) % 1000003
    end
  end
  if t % 50 == 0 then dropped = dropped + queue:dropOlder(t, 40, pool) end
end
for a = 1, 4 do
  h = (h * 31 + agents[a].earned + agents[a].handled) % 1000003
end
print((h + dropped * 7 + queue.count + pool.count) % 1000003)
