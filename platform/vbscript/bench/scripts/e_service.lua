-- Service level of a queue as Doubles: call lengths and waits smoothed by fast and slow weighted moving averages, the share answered within 20 s per interval, and the 90th percentile of call length from a decaying bucketed histogram.
local BUCKETS = 60
local hist = {}
local fast, slow, slAvg, calls, inTarget, weight, chk = 0, 0, 0, 0, 0, 0, 0
for b = 0, BUCKETS - 1 do hist[b] = 0 end
local s = 11
for i = 1, 480000 do
  s = (s * 1103 + 12345) % 65536
  local len = 20 + (s % 1000) / 7.3 + (s // 1000) * 1.25
  local wait = ((s // 16) % 61) / 1.7
  fast = fast * 0.9 + len * 0.1
  slow = slow * 0.99 + len * 0.01
  calls = calls + 1
  if wait <= 20 then inTarget = inTarget + 1 end
  local b = math.floor(len / 5)
  if b > BUCKETS - 1 then b = BUCKETS - 1 end
  hist[b] = hist[b] + 1
  weight = weight + 1
  if i % 250 == 0 then
    local sl = inTarget / calls * 100
    slAvg = slAvg * 0.8 + sl * 0.2
    local target = weight * 0.9
    local cum = 0
    b = 0
    while cum + hist[b] < target do
      cum = cum + hist[b]
      b = b + 1
    end
    local p90 = (b + (target - cum) / hist[b]) * 5
    for k = 0, BUCKETS - 1 do hist[k] = hist[k] * 0.75 end
    weight = weight * 0.75
    calls, inTarget = 0, 0
    chk = (chk * 7 + math.floor(p90 * 100) + math.floor(slAvg * 1000) + math.floor(fast * 10) + math.floor(slow * 10)) % 1000003
  end
end
print(math.floor(chk))
