-- Free seats of a contact centre floor grouped into teams: a recursive flood over a grid of busy and free seats finds each group of neighbouring free seats, its size and its leftmost column, floor after floor.
local W, H = 30, 20
local seat = {}
for x = 0, W + 1 do seat[x] = {} end
local minX

local function flood(x, y)
  if seat[x][y] ~= 0 then return 0 end
  seat[x][y] = 2
  if x < minX then minX = x end
  local n = 1 + flood(x + 1, y) + flood(x - 1, y)
  n = n + flood(x, y + 1) + flood(x, y - 1)
  return n
end

local function floor(seed)
  local s = seed
  for x = 0, W + 1 do
    for y = 0, H + 1 do
      if x == 0 or y == 0 or x == W + 1 or y == H + 1 then
        seat[x][y] = 1
      else
        s = (s * 1103 + 12345) % 65536
        if (s // 8) % 100 < 42 then seat[x][y] = 1 else seat[x][y] = 0 end
      end
    end
  end
  local groups, largest, h = 0, 0, 0
  for y = 1, H do
    for x = 1, W do
      if seat[x][y] == 0 then
        minX = x
        local size = flood(x, y)
        groups = groups + 1
        if size > largest then largest = size end
        h = (h * 31 + size * 37 + minX) % 1000003
      end
    end
  end
  return (h + groups * 101 + largest) % 1000003
end

local total = 0
for f = 1, 600 do
  total = (total * 7 + floor(f)) % 1000003
end
print(total)
