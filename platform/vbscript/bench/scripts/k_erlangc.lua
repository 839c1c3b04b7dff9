-- Agents needed per half hour by Erlang C in Doubles: each slot's traffic from its calls and handling time, the chance to wait from a sum of terms built by multiplying (no factorials), agents added in a loop until 80% are answered in 20 s (with exp), then the average speed of answer and occupancy summed per day.
local TARGET = 0.8
local ANSWER_SECS = 20

local function wait_chance(a, n)
  local term, sum, k = 1.0, 0.0, 0
  while k < n do
    sum = sum + term
    k = k + 1
    term = term * a / k
  end
  local top = term * n / (n - a)
  return top / (sum + top)
end

local h, staff_sum = 0, 0
for day = 1, 1500 do
  local asa_day, occ_peak = 0.0, 0.0
  for slot = 0, 47 do
    local calls = 20 + ((day * 13 + slot * 29) * 37) % 97
    if slot >= 16 and slot < 36 then calls = calls * 3 end
    local aht = 180 + (slot % 5) * 20 + day % 7
    local a = calls * aht / 1800
    local n = math.floor(a) + 1
    local pw
    while true do
      pw = wait_chance(a, n)
      local sl = 1 - pw * math.exp(-(n - a) * ANSWER_SECS / aht)
      if sl >= TARGET then break end
      n = n + 1
    end
    local asa = pw * aht / (n - a)
    local occ = a / n
    staff_sum = staff_sum + n
    asa_day = asa_day + asa * calls
    if occ > occ_peak then occ_peak = occ end
    h = (h * 31 + n * 7 + math.floor(asa * 100) + math.floor(occ * 1000)) % 1000003
  end
  h = (h * 31 + math.floor(asa_day) + math.floor(occ_peak * 10000)) % 1000003
end
print(staff_sum .. " " .. h)
