-- A conference bridge: Bridge objects hold their Participant objects in a Dictionary by id, with Join (refused when full or already in), Leave, Mute and Unmute methods, Count and Talkers properties (Talkers walks the Items and credits each unmuted talker's speaking time), and a Property Let Volume that clamps out-of-range levels; a stream of generated events drives five bridges.
local Participant = {}
Participant.__index = Participant

function Participant.new(id, name)
  return setmetatable({ id = id, name = name, talking = false, spoken = 0,
    volume = 5, muted = false, clamped = 0 }, Participant)
end

function Participant:setVolume(v)
  if v < 0 then
    self.volume = 0
    self.clamped = self.clamped + 1
  elseif v > 10 then
    self.volume = 10
    self.clamped = self.clamped + 1
  else
    self.volume = v
  end
end

function Participant:mute()
  self.muted = true
  self.talking = false
end

function Participant:unmute()
  self.muted = false
end

local Bridge = {}
Bridge.__index = Bridge

function Bridge.new(name, maxSize)
  return setmetatable({ name = name, maxSize = maxSize, refused = 0, left = 0, members = {}, count = 0 }, Bridge)
end

function Bridge:talkers()
  local n = 0
  for _, p in pairs(self.members) do
    if p.talking and not p.muted then
      n = n + 1
      p.spoken = p.spoken + p.volume
    end
  end
  return n
end

function Bridge:join(id, who)
  if self.members[id] or self.count >= self.maxSize then
    self.refused = self.refused + 1
    return false
  end
  self.members[id] = Participant.new(id, who)
  self.count = self.count + 1
  return true
end

function Bridge:leave(id)
  local p = self.members[id]
  if not p then return 0 end
  self.members[id] = nil
  self.count = self.count - 1
  self.left = self.left + 1
  return p.spoken + p.clamped
end

function Bridge:mute(id)
  local p = self.members[id]
  if p then p:mute() end
end

function Bridge:unmute(id)
  local p = self.members[id]
  if p then p:unmute() end
end

function Bridge:changeVolume(id, delta)
  local p = self.members[id]
  if p then p:setVolume(p.volume + delta) end
end

function Bridge:toggle(id)
  local p = self.members[id]
  if p and not p.muted then p.talking = not p.talking end
end

local seed = 17
local function nextRandom(n)
  seed = (seed * 1103 + 12345) % 65536
  return (seed // 16) % n
end

local names = { [0] = "Ann", "Ben", "Cal", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Kim", "Lou" }
local bridges = {}
for i = 0, 4 do bridges[i] = Bridge.new("Room " .. i, 6 + i) end
local h, joined, talk = 0, 0, 0
for _ = 1, 500000 do
  local b = bridges[nextRandom(5)]
  local id = nextRandom(12)
  local kind = nextRandom(10)
  if kind <= 2 then
    if b:join(id, names[id]) then joined = joined + 1 end
  elseif kind == 3 then
    h = (h + b:leave(id)) % 1000003
  elseif kind == 4 then
    b:mute(id)
  elseif kind == 5 then
    b:unmute(id)
  elseif kind <= 7 then
    b:changeVolume(id, nextRandom(9) - 4)
  elseif kind == 8 then
    b:toggle(id)
  else
    talk = talk + b:talkers()
  end
  h = (h * 7 + b.count) % 1000003
end
for i = 0, 4 do
  local b = bridges[i]
  h = (h * 31 + b.refused + b.left * 3 + b.count) % 1000003
end
print(joined .. " " .. talk .. " " .. h)
