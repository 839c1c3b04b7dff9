-- Numbers as keys: added, looked up and read, counted up by d[k] = d[k] + 1.
local d, count = {}, 0
for i = 0, 9999 do d[i] = i * 2; count = count + 1 end
local s = 0
for i = 1, 1000000 do
  local k = i % 10000
  if d[k] ~= nil then s = s + d[k] end
end
for i = 1, 300000 do
  local k = (i * 13) % 10000
  d[k] = d[k] + 1
  s = s + d[k]
end
print(count .. " " .. s .. " " .. d[0] .. " " .. d[9999])
