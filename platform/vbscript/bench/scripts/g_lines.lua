-- Telephone lines as objects: a Line class whose Property Let State accepts only the moves a line can make (idle, ringing, talking, held) and counts the refused ones, Property Get reports it, and a collection class wrapping a growing array with Add, Item and Count holds each shift's lines, made with New in a loop and walked by a Sub.
local IDLE, RINGING, TALKING, HELD = 0, 1, 2, 3

local Line = {}
Line.__index = Line

function Line.new()
  return setmetatable({ mState = IDLE, mRefused = 0, mCalls = 0, number = 0, talkTime = 0 }, Line)
end

function Line:getState()
  return self.mState
end

function Line:setState(v)
  local st, ok = self.mState, false
  if st == IDLE then
    ok = (v == RINGING)
  elseif st == RINGING then
    ok = (v == TALKING or v == IDLE)
  elseif st == TALKING then
    ok = (v == HELD or v == IDLE)
  elseif st == HELD then
    ok = (v == TALKING or v == IDLE)
  end
  if ok then
    if v == TALKING and st == RINGING then self.mCalls = self.mCalls + 1 end
    self.mState = v
  else
    self.mRefused = self.mRefused + 1
  end
end

function Line:refused() return self.mRefused end
function Line:calls() return self.mCalls end

local LineList = {}
LineList.__index = LineList

function LineList.new()
  return setmetatable({ items = {}, mCount = 0 }, LineList)
end

function LineList:add(ln)
  self.mCount = self.mCount + 1
  self.items[self.mCount] = ln
end

function LineList:item(i) return self.items[i] end
function LineList:count() return self.mCount end

local s = 9

local function tick(list)
  for i = 1, list:count() do
    local ln = list:item(i)
    s = (s * 1103 + 12345) % 65536
    ln:setState(s % 4)
    if ln:getState() == TALKING then ln.talkTime = ln.talkTime + s % 30 end
  end
end

local h = 0
for shift = 1, 1000 do
  local lines = LineList.new()
  for i = 1, 40 + shift % 25 do
    local ln = Line.new()
    ln.number = 2000 + i
    lines:add(ln)
  end
  for _ = 1, 12 do
    tick(lines)
  end
  local talking, refused, calls = 0, 0, 0
  for i = 1, lines:count() do
    local ln = lines:item(i)
    if ln:getState() == TALKING then talking = talking + 1 end
    refused = refused + ln:refused()
    calls = calls + ln:calls()
    h = (h * 31 + ln.number % 100 + ln.talkTime) % 1000003
  end
  h = (h * 31 + talking * 7 + refused + calls) % 1000003
end
print(h)
