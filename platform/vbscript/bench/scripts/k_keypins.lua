-- PINs a caller can key by moving to a neighbouring key each time: a recursive function builds each PIN's text digit by digit from a keypad adjacency table and counts and hashes the complete ones; then account tokens checked by a recursive modular power.
local neighbours = {"8", "24", "135", "26", "157", "2468", "359", "48", "5790", "68"}
local count, h

local function extend(pin, last, left)
  if left == 0 then
    count = count + 1
    h = (h * 31 + tonumber(pin:sub(-4))) % 1000003
    return
  end
  local nb = neighbours[last + 1]
  for k = 1, #nb do
    local d = nb:sub(k, k)
    extend(pin .. d, tonumber(d), left - 1)
  end
end

local function powmod(b, e, m)
  if e == 0 then
    return 1
  elseif e % 2 == 0 then
    local t = powmod(b, e // 2, m)
    return (t * t) % m
  else
    return (b * powmod(b, e - 1, m)) % m
  end
end

local total = 0
for length = 4, 10 do
  for first = 0, 9 do
    count = 0; h = 0
    extend(tostring(first), first, length - 1)
    total = (total * 7 + count * 13 + h) % 1000003
  end
end
local th = 0
for acct = 1, 60000 do
  local tok = powmod(acct % 30011, 1000 + acct % 977, 30011)
  th = (th * 17 + tok) % 1000003
end
print(total .. " " .. th)
