-- Appointment slots: requests for a day and a time are turned into calendar
-- dates, rounded up to a quarter-hour slot and checked against opening hours,
-- all through small functions with locals of their own.
local function isLeap(y)
  return (y % 4 == 0 and y % 100 ~= 0) or y % 400 == 0
end

local function daysInMonth(y, m)
  local d
  if m == 2 then
    if isLeap(y) then d = 29 else d = 28 end
  elseif m == 4 or m == 6 or m == 9 or m == 11 then
    d = 30
  else
    d = 31
  end
  return d
end

-- Zeller's congruence: 0 is Saturday, 1 Sunday, ... 6 Friday.
local function weekDayOf(y, m, d)
  local yy, mm = y, m
  if mm < 3 then mm = mm + 12; yy = yy - 1 end
  local k, j = yy % 100, yy // 100
  return (d + (13 * (mm + 1)) // 5 + k + k // 4 + j // 4 + 5 * j) % 7
end

-- The date a number of days after 1 January of a year, by walking the months.
local function dateCode(year, offset)
  local y, m, d = year, 1, offset + 1
  local dim = daysInMonth(y, m)
  while d > dim do
    d = d - dim
    m = m + 1
    if m > 12 then m = 1; y = y + 1 end
    dim = daysInMonth(y, m)
  end
  return y * 10000 + m * 100 + d
end

local function slotStart(minute, length)
  local q = (minute + length - 1) // length
  return q * length
end

local function isOpen(wd, minute)
  local opens, closes
  if wd == 1 then
    return false
  else
    if wd == 0 then opens = 600; closes = 840 else opens = 510; closes = 1050 end
    return minute >= opens and minute + 15 <= closes
  end
end

local seed, booked, check = 5, 0, 0
for i = 1, 150000 do
  seed = (seed * 61 + 17) % 30011
  local code = dateCode(2023 + seed % 3, seed % 400)
  local y, m, d = code // 10000, (code // 100) % 100, code % 100
  local minute = slotStart(450 + seed % 660, 15)
  local wd = weekDayOf(y, m, d)
  if isOpen(wd, minute) then
    booked = booked + 1
    check = (check + m * 31 + d + minute + wd) % 1000003
  end
end
print(booked .. " " .. check)
