-- Caller records sorted by a comb sort (gap shrinking by 1.3) inside a function with locals: parallel arrays of surnames and phone numbers as text put in order of surname, then number; the function hands back its count of swaps, and each batch's order is checked and hashed.
local function combsort(names, nums, n)
  local gap = n
  local swaps = 0
  local sorted = false
  while not sorted do
    gap = math.floor(gap / 1.3)
    if gap <= 1 then
      gap = 1
      sorted = true
    end
    for i = 1, n - gap do
      local a, b = names[i], names[i + gap]
      local c = 0
      if a < b then c = -1 elseif a > b then c = 1 end
      if c == 0 then
        if nums[i + gap] < nums[i] then c = 1 end
      end
      if c > 0 then
        names[i], names[i + gap] = b, a
        nums[i], nums[i + gap] = nums[i + gap], nums[i]
        swaps = swaps + 1
        sorted = false
      end
    end
  end
  return swaps
end

local surnames = {"Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies",
  "Robinson", "Wright", "Thompson", "Evans", "Walker", "White", "Roberts", "Green", "Hall", "Wood",
  "Jackson", "Clarke", "Patel", "Khan", "Lewis", "James", "Phillips", "Mason", "Mitchell", "Rose",
  "Davis", "Rodriguez", "Cox", "Alexander", "Morgan", "Moore", "Martin", "Price", "King", "Lee",
  "Baker", "Harris"}
local n = 1200
local names, nums = {}, {}
local seed, bad, h = 1, 0, 0
for batch = 1, 80 do
  for i = 1, n do
    seed = (seed * 1229 + 7) % 65536
    names[i] = surnames[(seed // 16) % 40 + 1]
    seed = (seed * 1229 + 7) % 65536
    nums[i] = "07" .. (100000 + seed)
  end
  local swaps = combsort(names, nums, n)
  for i = 2, n do
    if names[i - 1] > names[i] then
      bad = bad + 1
    elseif names[i - 1] == names[i] and nums[i] < nums[i - 1] then
      bad = bad + 1
    end
  end
  h = (h * 31 + swaps) % 1000003
  for i = 1, n, 7 do
    h = (h * 31 + #names[i] * 1000 + tonumber(nums[i]:sub(-3))) % 1000003
  end
end
print(bad .. " " .. h)
