-- Each hour's call durations sorted by a quicksort inside a function (median of three, short runs by insertion), then the median, the 90th percentile and a hash of the order.
local function insertionSort(a, lo, hi)
  for i = lo + 1, hi do
    local v = a[i]
    local j = i - 1
    while j >= lo do
      if a[j] <= v then break end
      a[j + 1] = a[j]
      j = j - 1
    end
    a[j + 1] = v
  end
end

local function quickSort(a, lo, hi)
  if hi - lo < 12 then
    insertionSort(a, lo, hi)
    return
  end
  local m = (lo + hi) // 2
  if a[m] < a[lo] then a[m], a[lo] = a[lo], a[m] end
  if a[hi] < a[lo] then a[hi], a[lo] = a[lo], a[hi] end
  if a[hi] < a[m] then a[hi], a[m] = a[m], a[hi] end
  local pivot = a[m]
  local i, j = lo, hi
  while i <= j do
    while a[i] < pivot do
      i = i + 1
    end
    while a[j] > pivot do
      j = j - 1
    end
    if i <= j then
      a[i], a[j] = a[j], a[i]
      i, j = i + 1, j - 1
    end
  end
  if lo < j then quickSort(a, lo, j) end
  if i < hi then quickSort(a, i, hi) end
end

local function hourSummary(n, seed)
  local durations = {}
  local s = seed
  for i = 0, n - 1 do
    s = (s * 1103 + 12345) % 65536
    durations[i] = (s // 4) % 900 + (s % 7) * 60
  end
  quickSort(durations, 0, n - 1)
  local h = 0
  for i = 0, n - 1 do
    h = (h * 31 + durations[i]) % 1000003
  end
  return (h + durations[n // 2] * 7 + durations[(n * 9) // 10] * 13) % 1000003
end

local total = 0
for hour = 1, 150 do
  total = (total * 17 + hourSummary(1500 + hour * 11, hour)) % 1000003
end
print(total)
