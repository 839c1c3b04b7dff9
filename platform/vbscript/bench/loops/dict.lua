local d, keys = {}, {}
for i = 0, 999 do keys[i] = "key" .. i; d[keys[i]] = i end
local n = 0
for i = 1, 2000000 do local k = keys[i % 1000]; if d[k] ~= nil then n = n + d[k] end end
print(n)
