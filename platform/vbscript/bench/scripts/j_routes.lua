-- Recursion over routing data: a recursive quickselect finds the median and 90th-percentile queue wait in a copy of an array, and a recursive depth-first walk of a routing tree (first-child and next-sibling indexes in arrays) lists every leaf's path length and hop count.
local function quickSelect(a, lo, hi, k)
  if lo == hi then return a[lo] end
  local mid = (lo + hi) // 2
  local pivot = a[mid]
  a[mid] = a[hi]
  a[hi] = pivot
  local store = lo
  for i = lo, hi - 1 do
    if a[i] < pivot then
      a[i], a[store] = a[store], a[i]
      store = store + 1
    end
  end
  a[hi] = a[store]
  a[store] = pivot
  if k == store then
    return pivot
  elseif k < store then
    return quickSelect(a, lo, store - 1, k)
  else
    return quickSelect(a, store + 1, hi, k)
  end
end

local firstChild, nextSibling, hopCost, pathLen = {}, {}, {}, {}
local leaves, maxDepth = 0, 0

local function walk(node, depth, dist)
  local c = firstChild[node]
  if c == -1 then
    pathLen[leaves] = dist
    leaves = leaves + 1
    if depth > maxDepth then maxDepth = depth end
    return
  end
  while c ~= -1 do
    walk(c, depth + 1, dist + hopCost[c])
    c = nextSibling[c]
  end
end

local waits = {}
local seed = 17
for i = 0, 300 do
  seed = (seed * 1103 + 12345) % 65536
  waits[i] = (seed // 8) % 600
end
local h = 0
for trial = 1, 1500 do
  seed = (seed * 1103 + 12345) % 65536
  waits[seed % 301] = (seed // 8) % 600
  local work = {}
  for i = 0, 300 do work[i] = waits[i] end
  local med = quickSelect(work, 0, 300, 150)
  local p90 = quickSelect(work, 0, 300, 270)
  h = (h * 31 + med * 7 + p90) % 1000003
end

local nNodes = 3000
for i = 0, nNodes - 1 do
  firstChild[i] = -1
  nextSibling[i] = -1
end
hopCost[0] = 0
for i = 1, nNodes - 1 do
  seed = (seed * 1103 + 12345) % 65536
  local p = i // 2 + (seed // 4) % ((i + 1) // 2)
  hopCost[i] = 1 + (seed // 64) % 9
  nextSibling[i] = firstChild[p]
  firstChild[p] = i
end
local total
for round = 1, 160 do
  hopCost[round * 37 % nNodes] = 1 + round % 9
  leaves, maxDepth = 0, 0
  walk(0, 0, 0)
  total = 0
  for i = 0, leaves - 1 do
    total = total + pathLen[i]
    h = (h * 31 + pathLen[i]) % 1000003
  end
  h = (h * 31 + leaves + maxDepth + total % 1000) % 1000003
end
print(h .. " " .. leaves .. " " .. maxDepth .. " " .. total)
