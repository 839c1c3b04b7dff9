-- A cache of caller look-ups: each incoming number (text) is looked up in a Dictionary of cached entries holding its slot, a hit refreshes the slot's stamp in a recency array, a miss works out the caller's profile digit by digit and, when the cache is full, evicts the least recently used slot found by scanning the stamps (Remove, then Add); hits, misses and the profiles are counted and hashed.
local SLOTS, CALLERS = 48, 600
local numbers, slotKey, slotValue, stamp = {}, {}, {}, {}

local function profile(number)
  local t = 0
  for k = 1, #number do
    t = (t * 7 + number:byte(k) - 48) % 9973
  end
  return t
end

local function oldestSlot()
  local best = 0
  for k = 1, SLOTS - 1 do
    if stamp[k] < stamp[best] then best = k end
  end
  return best
end

local cache, count = {}, 0
for i = 0, CALLERS - 1 do
  numbers[i] = "0161" .. tostring(4000000 + i * 3571)
end
local seed, hits, misses, h = 21, 0, 0, 0
for tick = 1, 300000 do
  seed = (seed * 1103 + 12345) % 65536
  local pick
  if seed % 8 < 5 then
    pick = (seed // 8) % 40
  else
    pick = (seed // 8) % CALLERS
  end
  local key = numbers[pick]
  local slot = cache[key]
  if slot ~= nil then
    hits = hits + 1
  else
    misses = misses + 1
    if count < SLOTS then
      slot = count
      count = count + 1
    else
      slot = oldestSlot()
      cache[slotKey[slot]] = nil
    end
    cache[key] = slot
    slotKey[slot] = key
    slotValue[slot] = profile(key)
  end
  stamp[slot] = tick
  h = (h * 31 + slotValue[slot]) % 1000003
end
print(hits .. " " .. misses .. " " .. count .. " " .. h)
