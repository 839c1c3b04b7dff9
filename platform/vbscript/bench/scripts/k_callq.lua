-- Callers in queues of a class: a CallQueue keeps Caller objects in a circular array behind enqueue, dequeue and peek methods and count and is_empty accessors; callers carry a checked priority and a wait, and Agent objects serve several queues through the queues' methods, taking the waiting caller of highest priority.
local clock = 0

local Caller = {}
Caller.__index = Caller
function Caller.new() return setmetatable({id = 0, priority = 0, arrived = 0}, Caller) end
function Caller:arrive(id, priority)
  self.id = id
  self:set_priority(priority)
  self.arrived = clock
end
function Caller:get_priority() return self.priority end
function Caller:set_priority(p)
  if p < 1 then p = 1 end
  if p > 9 then p = 9 end
  self.priority = p
end
function Caller:wait() return clock - self.arrived end

local CallQueue = {}
CallQueue.__index = CallQueue
function CallQueue.new(size)
  return setmetatable({slots = {}, head = 0, n = 0, size = size, refused = 0, served = 0}, CallQueue)
end
function CallQueue:count() return self.n end
function CallQueue:is_empty() return self.n == 0 end
function CallQueue:enqueue(c)
  if self.n == self.size then
    self.refused = self.refused + 1
    return false
  end
  self.slots[(self.head + self.n) % self.size] = c
  self.n = self.n + 1
  return true
end
function CallQueue:peek() return self.slots[self.head] end
function CallQueue:dequeue()
  local c = self.slots[self.head]
  self.slots[self.head] = false
  self.head = (self.head + 1) % self.size
  self.n = self.n - 1
  self.served = self.served + 1
  return c
end

local Agent = {}
Agent.__index = Agent
function Agent.new() return setmetatable({free_at = 0, handled = 0, talk_time = 0, wait_sum = 0}, Agent) end
function Agent:is_free() return self.free_at <= clock end
function Agent:serve(queues)
  local best, best_score = -1, -1
  for i = 1, #queues do
    local q = queues[i]
    if not q:is_empty() then
      local score = q:peek():get_priority() * 100 + q:peek():wait()
      if score > best_score then
        best_score = score; best = i
      end
    end
  end
  if best < 0 then return 0 end
  local c = queues[best]:dequeue()
  self.wait_sum = self.wait_sum + c:wait()
  self.handled = self.handled + 1
  self.free_at = clock + 4 + (c.id * 7 + clock) % 13
  self.talk_time = self.talk_time + self.free_at - clock
  return c.id
end

local queues, agents = {}, {}
for i = 0, 3 do queues[i + 1] = CallQueue.new(8 + i * 4) end
for i = 1, 5 do agents[i] = Agent.new() end
local seed, next_id, h = 7, 0, 0
for t = 1, 150000 do
  clock = t
  seed = (seed * 1229 + 7) % 65536
  if seed % 10 < 4 + (t // 1000) % 3 then
    local c = Caller.new()
    next_id = next_id + 1
    c:arrive(next_id, (seed // 8) % 12 - 1)
    queues[(seed // 128) % 4 + 1]:enqueue(c)
  end
  for i = 1, 5 do
    if agents[i]:is_free() then
      local served = agents[i]:serve(queues)
      if served > 0 then h = (h * 31 + served * i) % 1000003 end
    end
  end
end
local waiting = 0
for i = 1, 4 do
  waiting = waiting + queues[i]:count()
  h = (h * 31 + queues[i].refused * 7 + queues[i].served) % 1000003
end
for i = 1, 5 do
  local a = agents[i]
  h = (h * 31 + a.handled + a.talk_time * 3 + a.wait_sum) % 1000003
end
print(waiting .. " " .. h)
