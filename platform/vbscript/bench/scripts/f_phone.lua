-- Phone numbers keyed in many ways brought to national form by small helper functions: punctuation stripped, an international prefix turned into the trunk zero (its kind handed back as a second result), a weighted check digit added, grouped for display, and Min/Max/Clamp scoring each one.
local function minOf(a, b)
  if a < b then return a else return b end
end

local function maxOf(a, b)
  if a > b then return a else return b end
end

local function clamp(v, lo, hi)
  return maxOf(lo, minOf(v, hi))
end

local function padded(n, width)
  return string.sub("0000000000" .. n, -width)
end

local function stripPunct(raw)
  local out = ""
  for i = 1, #raw do
    local c = string.sub(raw, i, i)
    if c >= "0" and c <= "9" then
      out = out .. c
    elseif c == "+" and i == 1 then
      out = "+"
    end
  end
  return out
end

local function normalise(raw)
  local d = stripPunct(raw)
  local kind
  if string.sub(d, 1, 1) == "+" then d = "00" .. string.sub(d, 2) end
  if string.sub(d, 1, 4) == "0044" then d = "0" .. string.sub(d, 5) end
  if string.sub(d, 1, 2) == "00" then
    kind = 1
  elseif string.sub(d, 1, 1) == "0" and #d >= 10 and #d <= 11 then
    kind = 0
  else
    kind = 2
  end
  return d, kind
end

local function checkDigit(digits)
  local sum, w = 0, 2
  for i = #digits, 1, -1 do
    sum = sum + (string.byte(digits, i) - 48) * w
    w = w + 1
    if w > 7 then w = 2 end
  end
  local r = 11 - sum % 11
  if r == 11 then
    return "0"
  elseif r == 10 then
    return "X"
  else
    return tostring(r)
  end
end

local function grouped(d)
  if string.sub(d, 1, 2) == "02" then
    return string.sub(d, 1, 3) .. " " .. string.sub(d, 4, 7) .. " " .. string.sub(d, 8)
  else
    return string.sub(d, 1, 5) .. " " .. string.sub(d, 6)
  end
end

local s, h = 11, 0
local counts = { [0] = 0, 0, 0 }
for i = 1, 40000 do
  s = (s * 1103 + 12345) % 65536
  local area = tostring(1100 + s % 8800)
  local line = padded((s * 17) % 1000000, 6)
  local raw
  local m = s % 6
  if m == 0 then raw = "+44 " .. area .. " " .. line
  elseif m == 1 then raw = "0044-" .. area .. "-" .. line
  elseif m == 2 then raw = "(0" .. area .. ") " .. string.sub(line, 1, 3) .. " " .. string.sub(line, 4)
  elseif m == 3 then raw = "0" .. area .. "." .. line
  elseif m == 4 then raw = "+33 1 " .. line
  else raw = area .. line end
  local nat, kind = normalise(raw)
  counts[kind] = counts[kind] + 1
  local shown, score
  if kind == 0 then
    shown = grouped(nat) .. "-" .. checkDigit(nat)
    score = clamp(#shown * 3 - s % 17, 10, 40)
  else
    shown = nat
    score = clamp(#nat, 0, 12)
  end
  h = (h * 31 + score + #shown + string.byte(shown, -1)) % 1000003
end
h = (h * 31 + counts[0] * 7 + counts[1] * 3 + counts[2]) % 1000003
print(h)
