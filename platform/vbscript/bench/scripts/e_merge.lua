-- Call records merge-sorted through an index by queue, then longest wait first: a bottom-up merge sort with a temporary array inside a function with locals; each batch's order is checked and hashed.
local function sort_batch(n, seed)
  local q, w, idx, tmp = {}, {}, {}, {}
  local s = seed
  for i = 0, n - 1 do
    s = (s * 1103 + 12345) % 65536
    q[i] = s % 7
    w[i] = (s // 7) % 600
    idx[i] = i
  end
  local width = 1
  while width < n do
    local lo = 0
    while lo < n do
      local mid = lo + width
      if mid > n then mid = n end
      local hi = mid + width
      if hi > n then hi = n end
      local a, b, k = lo, mid, lo
      while a < mid and b < hi do
        local ia, ib = idx[a], idx[b]
        if q[ib] < q[ia] or (q[ib] == q[ia] and w[ib] > w[ia]) then
          tmp[k] = ib; b = b + 1
        else
          tmp[k] = ia; a = a + 1
        end
        k = k + 1
      end
      while a < mid do
        tmp[k] = idx[a]; a = a + 1; k = k + 1
      end
      while b < hi do
        tmp[k] = idx[b]; b = b + 1; k = k + 1
      end
      lo = hi
    end
    for i = 0, n - 1 do
      idx[i] = tmp[i]
    end
    width = width * 2
  end
  local h, bad = 0, 0
  for i = 0, n - 1 do
    if i > 0 then
      local ia, ib = idx[i - 1], idx[i]
      if q[ib] < q[ia] then bad = bad + 1 end
      if q[ib] == q[ia] then
        if w[ib] > w[ia] or (w[ib] == w[ia] and ib < ia) then bad = bad + 1 end
      end
    end
    h = (h * 31 + idx[i]) % 1000003
  end
  return (h + bad * 7 + q[idx[n // 2]] * 13 + w[idx[n // 10]]) % 1000003
end

local total = 0
for batch = 1, 120 do
  total = (total * 7 + sort_batch(500 + (batch % 5) * 100, batch)) % 1000003
end
print(total)
