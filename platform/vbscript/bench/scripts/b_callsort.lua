-- Shell sort of call records by queue, then longest wait first (caller id last) through an index; each batch is checked and hashed.
local function makeCalls(q, w, n, seed)
  local s = seed
  for i = 0, n - 1 do
    s = (s * 1103 + 12345) % 65536
    q[i] = s % 8
    w[i] = (s // 8) % 600
  end
end

local function sortCalls(q, w, idx, n)
  for i = 0, n - 1 do
    idx[i] = i
  end
  local gap = 1
  while gap < n // 3 do
    gap = gap * 3 + 1
  end
  while gap > 0 do
    for i = gap, n - 1 do
      local t = idx[i]
      local tq, tw = q[t], w[t]
      local j = i
      while j >= gap do
        local k = idx[j - gap]
        if q[k] < tq then break end
        if q[k] == tq then
          if w[k] > tw then break end
          if w[k] == tw and k < t then break end
        end
        idx[j] = k
        j = j - gap
      end
      idx[j] = t
    end
    gap = gap // 3
  end
end

local function checksum(q, w, idx, n)
  local h, bad = 0, 0
  for i = 1, n - 1 do
    local a, b = idx[i - 1], idx[i]
    if q[a] > q[b] then
      bad = bad + 1
    elseif q[a] == q[b] and w[a] < w[b] then
      bad = bad + 1
    end
    h = (h * 31 + b) % 1000003
  end
  return h + bad * 7
end

local total = 0
for r = 1, 150 do
  local n = 1500 + r * 7
  local q, w, idx = {}, {}, {}
  makeCalls(q, w, n, r)
  sortCalls(q, w, idx, n)
  total = (total + checksum(q, w, idx, n)) % 1000003
end
print(total)
