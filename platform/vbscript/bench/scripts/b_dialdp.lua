-- Matches misdialled numbers to a directory by edit distance over digits, filling a 2-D table per pair; directory digits are kept in a 2-D array too.
local dirNum, dirLen, dialled, d = {}, {}, {}, {}
for i = 0, 14 do d[i] = {} end

local function distance(k, n)
  local m = dirLen[k]
  local row = dirNum[k]
  for i = 0, n do
    d[i][0] = i
  end
  for j = 0, m do
    d[0][j] = j
  end
  for i = 1, n do
    for j = 1, m do
      local cost
      if dialled[i - 1] == row[j - 1] then cost = 0 else cost = 1 end
      local v = d[i - 1][j - 1] + cost
      if d[i - 1][j] + 1 < v then v = d[i - 1][j] + 1 end
      if d[i][j - 1] + 1 < v then v = d[i][j - 1] + 1 end
      d[i][j] = v
    end
  end
  return d[n][m]
end

local s = 3
for k = 0, 199 do
  s = (s * 1103 + 12345) % 65536
  dirLen[k] = 10 + s % 5
  dirNum[k] = {}
  for j = 0, dirLen[k] - 1 do
    s = (s * 1103 + 12345) % 65536
    dirNum[k][j] = (s // 16) % 10
  end
end

local h = 0
for i = 1, 60 do
  s = (s * 1103 + 12345) % 65536
  local n = 10 + s % 5
  for j = 0, n - 1 do
    s = (s * 1103 + 12345) % 65536
    dialled[j] = (s // 16) % 10
  end
  local best, bestAt = 99, -1
  for k = 0, 199 do
    local v = distance(k, n)
    if v < best then best = v; bestAt = k end
  end
  h = (h * 31 + best * 1000 + bestAt) % 1000003
end
print(h)
