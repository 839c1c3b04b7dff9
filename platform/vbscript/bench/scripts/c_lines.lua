-- Prepaid lines as objects: Property Let checks a top-up or a new tariff, Property Get works out minutes left; each call finds its line by number in a Dictionary and is charged or refused.
local PrepaidLine = {}
PrepaidLine.__index = PrepaidLine

function PrepaidLine.new(number, balance, rate)
  return setmetatable({ number = number, balance = balance, rate = rate, calls = 0, spent = 0 }, PrepaidLine)
end

function PrepaidLine:getNumber() return self.number end
function PrepaidLine:getBalance() return self.balance end
function PrepaidLine:setBalance(v)
  if v < 0 then v = 0 end
  self.balance = v
end
function PrepaidLine:getRate() return self.rate end
function PrepaidLine:setRate(v)
  if v < 1 then v = 1 end
  if v > 50 then v = 50 end
  self.rate = v
end
function PrepaidLine:minutesLeft() return self.balance // self.rate end
function PrepaidLine:getCalls() return self.calls end
function PrepaidLine:getSpent() return self.spent end

function PrepaidLine:charge(secs)
  local cost = ((secs + 59) // 60) * self.rate
  if cost > self.balance then
    return false
  end
  self.balance = self.balance - cost
  self.spent = self.spent + cost
  self.calls = self.calls + 1
  return true
end

local lines, numbers, byNumber = {}, {}, {}
for i = 0, 199 do
  numbers[i] = "07700" .. (900000 + i * 37)
  local ln = PrepaidLine.new(numbers[i], 500 + (i % 9) * 100, 5 + i % 7)
  lines[i] = ln
  byNumber[numbers[i]] = ln
end
local s, refused = 3, 0
for tick = 1, 600000 do
  s = (s * 1103 + 12345) % 65536
  local ln = byNumber[numbers[s % 200]]
  if ln:minutesLeft() < 2 then ln:setBalance(ln:getBalance() + 300) end
  if not ln:charge(s % 400) then
    refused = refused + 1
    ln:setBalance(ln:getBalance() + 1000)
  end
  if tick % 500 == 0 then ln:setRate(ln:getRate() + (s % 5) - 2) end
end
local h = refused
for i = 0, 199 do
  local ln = lines[i]
  h = (h * 31 + ln:getBalance() + ln:getCalls() * 3 + ln:getSpent() % 1000 + ln:getRate()) % 1000003
end
print(h)
