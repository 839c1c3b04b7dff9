-- Staffing a contact centre week by half-hour slots: offered traffic in a day-by-slot table from call counts and handling times, agents per slot from the Erlang B recursion until blocking falls under target, paid by a grade-by-slot pay table, with weekly cost and peak occupancy.
local TARGET = 0.01
local traffic, need, pay = {}, {}, {}
for d = 0, 6 do traffic[d] = {}; need[d] = {} end
for g = 0, 2 do pay[g] = {} end
for t = 0, 47 do
  pay[0][t] = 11.5 + (t % 16) * 0.25
  if t < 14 or t > 41 then pay[0][t] = pay[0][t] + 2.75 end
  pay[1][t] = pay[0][t] * 1.25
  pay[2][t] = pay[0][t] * 1.5
end
local h = 0
for w = 1, 1500 do
  for d = 0, 6 do
    for t = 0, 47 do
      local calls = 5 + ((w * 7 + d * 48 + t) * 37) % 113
      if t >= 16 and t < 36 then calls = calls * 3 end
      local aht = 180 + (t % 7) * 15 + w % 5
      traffic[d][t] = calls * aht / 1800
    end
  end
  local cost, best = 0.0, 0.0
  for d = 0, 6 do
    local grade
    if d >= 5 then grade = 2 else grade = d % 2 end
    for t = 0, 47 do
      local a = traffic[d][t]
      local b, n = 1.0, 0
      while b > TARGET do
        n = n + 1
        b = a * b / (n + a * b)
      end
      need[d][t] = n
      cost = cost + n * pay[grade][t] * 0.5
      local occ = a / n
      if occ > best then best = occ end
    end
  end
  for d = 1, 6 do
    for t = 0, 47 do
      if need[d][t] > need[d - 1][t] then cost = cost + (need[d][t] - need[d - 1][t]) * 1.75 end
    end
  end
  h = (h * 31 + math.floor(cost * 100) % 1000003 + math.floor(best * 1000)) % 1000003
end
print(h)
