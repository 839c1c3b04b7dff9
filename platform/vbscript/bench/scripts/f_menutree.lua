-- A voice menu tree held in arrays (first child, next sibling, prompt length): its depth and the listening time over every path found by recursion, then the ways a caller can key a total from keys of limited value counted by a recursion memoised in a table.
local NNODES = 4000
local firstChild, nextSib, promptLen, memo, memoCount = {}, {}, {}, nil, 0

local function buildTree(seed)
  local s = seed
  for i = 0, NNODES - 1 do
    firstChild[i] = -1; nextSib[i] = -1
  end
  promptLen[0] = 3
  for i = 1, NNODES - 1 do
    s = (s * 1103 + 12345) % 65536
    local p = s % i
    nextSib[i] = firstChild[p]
    firstChild[p] = i
    promptLen[i] = 2 + s % 7
  end
end

local function depth(n)
  local best = 0
  local c = firstChild[n]
  while c >= 0 do
    local d = depth(c)
    if d > best then best = d end
    c = nextSib[c]
  end
  return best + 1
end

local function pathTime(n, soFar)
  local here = soFar + promptLen[n]
  local c = firstChild[n]
  if c < 0 then
    return here
  else
    local total = 0
    while c >= 0 do
      total = (total + pathTime(c, here)) % 1000003
      c = nextSib[c]
    end
    return total
  end
end

local function ways(n, k)
  if n == 0 then
    return 1
  elseif n < 0 or k == 0 then
    return 0
  else
    local key = n * 16 + k
    local r = memo[key]
    if r == nil then
      r = (ways(n, k - 1) + ways(n - k, k)) % 1000003
      memo[key] = r
      memoCount = memoCount + 1
    end
    return r
  end
end

local h = 0
for round = 1, 80 do
  buildTree(round * 7)
  h = (h * 31 + depth(0)) % 1000003
  h = (h * 31 + pathTime(0, 0)) % 1000003
end
for round = 1, 800 do
  memo = {}
  memoCount = 0
  h = (h * 31 + ways(60 + round % 90, 3 + round % 9)) % 1000003
  h = (h * 31 + memoCount) % 1000003
end
print(h)
