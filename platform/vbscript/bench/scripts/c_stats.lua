-- Call lengths of each day as Doubles: running mean and deviation, a moving average over the last 20 calls, the count of calls while it ran long, and a month of daily interest on the takings, in While loops.
local win = {}
local h = 0
local s = 11
local rate = 0.0325 / 365
for day = 1, 2800 do
  local n = 500 + (day % 50)
  local mean, m2, wsum, ma, longCalls = 0, 0, 0, 0, 0
  for k = 0, 19 do
    win[k] = 0
  end
  local i = 0
  while i < n do
    s = (s * 1103 + 12345) % 65536
    local x = (s % 3000) / 10 + 5.5
    i = i + 1
    local delta = x - mean
    mean = mean + delta / i
    m2 = m2 + delta * (x - mean)
    wsum = wsum + x - win[i % 20]
    win[i % 20] = x
    if i >= 20 then ma = wsum / 20 end
    if ma > mean * 1.25 then longCalls = longCalls + 1 end
  end
  local sd = math.sqrt(m2 / (n - 1))
  local bal = mean * n * 0.05
  local k = 0
  while k < 30 do
    bal = bal * (1 + rate) + sd / 10
    k = k + 1
  end
  h = (h * 31 + math.floor(mean * 100) + math.floor(sd * 100) + longCalls + math.floor(bal)) % 1000003
end
print(h)
