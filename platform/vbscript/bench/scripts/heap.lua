-- Heap sort of pseudo-random arrays; each sorted array is checked and hashed.
local function makeData(n, seed)
  local a = {}
  local s = seed
  for i = 0, n - 1 do
    s = (s * 1103 + 12345) % 65536
    a[i] = s
  end
  return a, n
end

local function siftDown(a, start, last)
  local root = start
  while root * 2 + 1 <= last do
    local child = root * 2 + 1
    if child < last then
      if a[child] < a[child + 1] then child = child + 1 end
    end
    if a[root] < a[child] then
      local tmp = a[root]; a[root] = a[child]; a[child] = tmp
      root = child
    else
      break
    end
  end
end

local function heapSort(a, n)
  local start = (n - 2) // 2
  while start >= 0 do
    siftDown(a, start, n - 1)
    start = start - 1
  end
  local last = n - 1
  while last > 0 do
    local tmp = a[0]; a[0] = a[last]; a[last] = tmp
    last = last - 1
    siftDown(a, 0, last)
  end
end

local function checksum(a, n)
  local h, bad = 0, 0
  for i = 0, n - 1 do
    if i > 0 then
      if a[i - 1] > a[i] then bad = bad + 1 end
    end
    h = (h * 31 + a[i]) % 1000003
  end
  return h + bad * 7
end

local total = 0
for r = 1, 200 do
  local data, n = makeData(1000 + r, r)
  heapSort(data, n)
  total = (total + checksum(data, n)) % 1000003
end
print(total)
