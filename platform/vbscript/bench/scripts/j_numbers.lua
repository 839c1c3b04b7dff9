-- Number validation helpers over generated dialled numbers: NormalizeNumber strips spaces, dashes and brackets and turns a leading + into 00, IsValidExtension checks a short internal number, LuhnDigit works out a check digit and ZeroPad pads with zeros; each has a few locals and is called for every number.
local function normalizeNumber(raw)
  local out = ""
  local start = 1
  if raw:sub(1, 1) == "+" then
    out = "00"
    start = 2
  end
  for i = start, #raw do
    local c = raw:sub(i, i)
    if c ~= " " and c ~= "-" and c ~= "(" and c ~= ")" then out = out .. c end
  end
  return out
end

local function isValidExtension(num)
  local ok = #num >= 3 and #num <= 5
  if ok then ok = num:sub(1, 1) ~= "0" end
  local i = 1
  while ok and i <= #num do
    local c = num:sub(i, i)
    ok = c >= "0" and c <= "9"
    i = i + 1
  end
  return ok
end

local function luhnDigit(digits)
  local total = 0
  local dbl = true
  for i = #digits, 1, -1 do
    local d = digits:byte(i) - 48
    if dbl then
      d = d * 2
      if d > 9 then d = d - 9 end
    end
    total = total + d
    dbl = not dbl
  end
  return (10 - total % 10) % 10
end

local function zeroPad(n, width)
  local s = tostring(n)
  while #s < width do
    s = "0" .. s
  end
  return s
end

local function makeRaw(kind, a, b)
  if kind == 0 then
    return "+44 " .. zeroPad(a % 1000, 3) .. " " .. zeroPad(b, 4) .. "-" .. zeroPad(a % 997, 3)
  elseif kind == 1 then
    return "(0161) " .. zeroPad(a % 1000, 3) .. "-" .. zeroPad(b, 4)
  elseif kind == 2 then
    return tostring(a % 30000 // 5)
  else
    return zeroPad(b % 100, 2) .. string.char(65 + a % 26) .. zeroPad(a % 10, 1)
  end
end

local seed, h, exts, total = 5, 0, 0, 0
for i = 1, 30000 do
  seed = (seed * 1103 + 12345) % 65536
  local kind = (seed // 8) % 4
  local raw = makeRaw(kind, seed, i % 10000)
  local num = normalizeNumber(raw)
  local chk
  if isValidExtension(num) then
    exts = exts + 1
    total = total + tonumber(num)
    chk = 0
  else
    chk = luhnDigit(num)
  end
  h = (h * 31 + #num * 10 + chk) % 1000003
end
print(h .. " " .. exts .. " " .. total)
