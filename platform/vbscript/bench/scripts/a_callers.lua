-- Caller statistics: calls from a pool of numbers counted per caller in dictionaries, repeat callers flagged, idle callers expired and the busiest found by walking the keys.
local calls, secs, last, flagged = {}, {}, {}, {}
local ncalls, nflagged = 0, 0
local seed, check, expired = 3, 0, 0
local top, topN
for t = 1, 200000 do
  seed = (seed * 171 + 11) % 30269
  local num
  if seed % 4 == 0 then
    num = "07700" .. (900100 + (seed // 4) % 60)
  else
    num = "0113" .. (4960000 + (seed * 7) % 24000)
  end
  local d = 10 + (seed * 13) % 600
  local n = calls[num]
  if n then
    n = n + 1
    calls[num] = n
    secs[num] = secs[num] + d
    if n == 5 then flagged[num] = t; nflagged = nflagged + 1 end
  else
    calls[num] = 1
    secs[num] = d
    ncalls = ncalls + 1
  end
  last[num] = t
  if t % 20000 == 0 then
    for k, seen in pairs(last) do
      if t - seen > 6000 then
        calls[k] = nil; secs[k] = nil; last[k] = nil
        ncalls = ncalls - 1
        if flagged[k] then flagged[k] = nil; nflagged = nflagged - 1 end
        expired = expired + 1
      end
    end
    top, topN = "", 0
    for k, c in pairs(calls) do
      if c > topN or (c == topN and k < top) then top = k; topN = c end
    end
    local total = 0
    for _, s in pairs(secs) do
      total = total + s
    end
    check = (check * 31 + ncalls + nflagged + topN + secs[top] % 1000 + tonumber(string.sub(top, -4)) + total % 977) % 1000003
  end
end
print(ncalls .. " " .. nflagged .. " " .. expired .. " " .. top .. " " .. check)
