-- Digit strings a caller keys in, checked and shown by small helpers: digits only, a Luhn check digit, amounts as pounds and pence, durations as m:ss, numbers padded with zeros.
local function isDigits(t)
  if #t == 0 then return false end
  for i = 1, #t do
    local c = t:sub(i, i)
    if c < "0" or c > "9" then
      return false
    end
  end
  return true
end

local function luhnOk(t)
  local sum, dbl = 0, false
  for i = #t, 1, -1 do
    local d = t:byte(i) - 48
    if dbl then
      d = d * 2
      if d > 9 then d = d - 9 end
    end
    sum = sum + d
    dbl = not dbl
  end
  return sum % 10 == 0
end

local function padZeros(n, width)
  return ("0000000000" .. n):sub(-width)
end

local function money(pence)
  return (pence // 100) .. "." .. padZeros(pence % 100, 2)
end

local function duration(secs)
  return (secs // 60) .. ":" .. padZeros(secs % 60, 2)
end

local s, h, valid = 5, 0, 0
for i = 1, 50000 do
  s = (s * 1103 + 12345) % 65536
  local t = padZeros(s, 5) .. padZeros((s * 7) % 1000, 3)
  if s % 11 == 0 then t = t .. "#" end
  if isDigits(t) then
    if luhnOk(t) then valid = valid + 1 end
  end
  local shown = money(s * 3) .. " " .. duration(s % 5400)
  h = (h * 31 + #t + #shown + shown:byte(-1) - 48 + valid) % 1000003
end
print(h)
