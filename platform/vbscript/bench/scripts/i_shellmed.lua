-- Call records sorted by a Shell sort inside a function with locals: parallel arrays of durations and caller numbers put in order of duration, then number, over a fixed gap sequence; the function hands back the median and (ByRef) the 90th percentile, and each batch's order is checked and hashed.
local gaps = { 701, 301, 132, 57, 23, 10, 4, 1 }

local function sortByDuration(dur, num, n)
  for g = 1, #gaps do
    local gap = gaps[g]
    for i = gap, n - 1 do
      local td, tn = dur[i], num[i]
      local j = i
      while j >= gap do
        local d = dur[j - gap]
        if d < td then break end
        if d == td and num[j - gap] < tn then break end
        dur[j] = d
        num[j] = num[j - gap]
        j = j - gap
      end
      dur[j] = td
      num[j] = tn
    end
  end
  return dur[(n - 1) // 2], dur[(n * 9) // 10]
end

local s, h, bad = 7, 0, 0
for r = 1, 120 do
  local n = 1500 + (r % 8) * 60
  local dur, num = {}, {}
  for i = 0, n - 1 do
    s = (s * 1103 + 12345) % 65536
    dur[i] = (s // 4) % 300 + (s % 7) * (s % 5) * 20
    s = (s * 1103 + 12345) % 65536
    num[i] = 4410000 + s
  end
  local med, p90 = sortByDuration(dur, num, n)
  for i = 1, n - 1 do
    if dur[i - 1] > dur[i] then
      bad = bad + 1
    elseif dur[i - 1] == dur[i] and num[i - 1] > num[i] then
      bad = bad + 1
    end
    h = (h * 31 + num[i] % 1000) % 1000003
  end
  h = (h * 7 + med * 1000 + p90) % 1000003
end
print(h .. " " .. bad)
