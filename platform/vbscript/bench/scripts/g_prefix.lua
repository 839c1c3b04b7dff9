-- A trunk routing table: each dialled number is matched to its longest known prefix by trying Left(number, k) for k from its whole length down to one in a Dictionary of prefixes to trunk names, unmatched calls go to a default trunk, and calls and digits are counted per trunk in a second Dictionary.
local routes, counts, digits = {}, {}, {}
routes["0"] = "NATIONAL"
routes["00"] = "INTL"
routes["01"] = "LANDLINE"
routes["07"] = "MOBILE"
routes["0800"] = "FREEPHONE"
routes["09"] = "PREMIUM"
routes["999"] = "EMERGENCY"
routes["112"] = "EMERGENCY"
for i = 1, 300 do
  local pre = tostring(100 + (i * 7919) % 900)
  if i % 3 == 0 then pre = "0" .. pre end
  if i % 5 == 0 then pre = "00" .. pre:sub(1, 2) end
  if routes[pre] == nil then routes[pre] = "TRUNK" .. (i % 23) end
end
local s, h = 21, 0
for _ = 1, 120000 do
  s = (s * 1103 + 12345) % 65536
  local num
  local kind = s % 4
  if kind == 0 then
    num = "0" .. tostring(s * 13 + 1000)
  elseif kind == 1 then
    num = "00" .. tostring(s % 997) .. tostring(s)
  elseif kind == 2 then
    num = tostring(s)
  else
    num = "07" .. tostring(s * 7 + 100000)
  end
  local trunk = "DEFAULT"
  for k = #num, 1, -1 do
    local t = routes[num:sub(1, k)]
    if t then
      trunk = t
      break
    end
  end
  if counts[trunk] then
    counts[trunk] = counts[trunk] + 1
    digits[trunk] = digits[trunk] + #num
  else
    counts[trunk] = 1
    digits[trunk] = #num
  end
end
local n = 0
for trunk, c in pairs(counts) do
  h = (h + (#trunk * 7 + trunk:byte(-1)) * c + digits[trunk] % 1009) % 1000003
  n = n + 1
end
h = (h * 31 + n) % 1000003
print(h)
