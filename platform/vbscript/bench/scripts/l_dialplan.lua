-- A dialling plan checked by recursion: each dialled string is matched against patterns such as "0[1-9]XXXXXXXX", "*7X#" and "9[0-8]." by a recursive Match(pattern, pi, number, ni) that backtracks over "." (one or more of anything), with X any digit, Z any of 1-9, N any of 2-9 and [..] a class of digits and ranges; the first rule matching each number routes it, and every rule's matches are counted.
local plan = { [0] = "112", "999", "0[1-9]XXXXXXXX", "00Z.", "*7X#", "*[2-69]X#", "*X*XX#", "[1-4]XXX",
  "9[0-8].", "0800.", "N.5", "Z.[05]#", "[5-8]X.X", "X." }
local hits = {}
for j = 0, #plan do hits[j] = 0 end
local digits = "0123456789"

local function inClass(cls, d)
  local k = 1
  while k <= #cls do
    local c = cls:sub(k, k)
    if k + 2 <= #cls and cls:sub(k + 1, k + 1) == "-" then
      if d >= c and d <= cls:sub(k + 2, k + 2) then return true end
      k = k + 3
    else
      if d == c then return true end
      k = k + 1
    end
  end
  return false
end

local function match(pattern, pi, number, ni)
  if pi > #pattern then return ni > #number end
  local c = pattern:sub(pi, pi)
  if c == "." then
    for k = ni + 1, #number + 1 do
      if match(pattern, pi + 1, number, k) then return true end
    end
    return false
  end
  if ni > #number then return false end
  local d = number:sub(ni, ni)
  if c == "[" then
    local q = string.find(pattern, "]", pi, true)
    if inClass(pattern:sub(pi + 1, q - 1), d) then return match(pattern, q + 1, number, ni + 1) end
  elseif c == "X" then
    if d >= "0" and d <= "9" then return match(pattern, pi + 1, number, ni + 1) end
  elseif c == "Z" then
    if d >= "1" and d <= "9" then return match(pattern, pi + 1, number, ni + 1) end
  elseif c == "N" then
    if d >= "2" and d <= "9" then return match(pattern, pi + 1, number, ni + 1) end
  elseif c == d then
    return match(pattern, pi + 1, number, ni + 1)
  end
  return false
end

local seed = 3

local function nextRandom(n)
  seed = (seed * 1103 + 12345) % 65536
  return (seed // 16) % n
end

local function randomDigits(n)
  local s = ""
  for _ = 1, n do
    local r = nextRandom(10) + 1
    s = s .. digits:sub(r, r)
  end
  return s
end

local function makeNumber()
  local kind = nextRandom(8)
  if kind == 0 then return "0" .. randomDigits(10)
  elseif kind == 1 then return "*" .. randomDigits(2) .. "#"
  elseif kind == 2 then return "9" .. randomDigits(nextRandom(7) + 4)
  elseif kind == 3 then return randomDigits(4)
  elseif kind == 4 then return "00" .. randomDigits(nextRandom(6) + 7)
  elseif kind == 5 then return randomDigits(nextRandom(9) + 3) .. "#"
  elseif kind == 6 then return "*" .. randomDigits(1) .. "*" .. randomDigits(2) .. "#"
  else return randomDigits(nextRandom(12) + 1) end
end

local h, unrouted = 0, 0
for _ = 1, 20000 do
  local number = makeNumber()
  local first = -1
  for j = 0, #plan do
    if match(plan[j], 1, number, 1) then
      hits[j] = hits[j] + 1
      if first < 0 then first = j end
    end
  end
  if first < 0 then unrouted = unrouted + 1 end
  h = (h * 31 + first + 2 + #number) % 1000003
end
for j = 0, #plan do h = (h * 31 + hits[j]) % 1000003 end
print(unrouted .. " " .. h)
