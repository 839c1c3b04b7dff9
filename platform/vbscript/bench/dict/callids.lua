-- Caller ids as keys, far apart (5551000 + i * 37): counted up where they are there (half the look-ups miss), some removed and added again each round.
local d, count = {}, 0
for i = 0, 19999 do d[5551000 + i * 74] = i; count = count + 1 end
local s, miss = 0, 0
for r = 1, 40 do
  for i = 0, 39999 do
    local k = 5551000 + ((i * 7919 + r) % 40000) * 37
    if d[k] ~= nil then
      d[k] = d[k] + 1
      s = s + d[k] % 1000
    else
      miss = miss + 1
    end
  end
  for i = 0, 199 do
    local k = 5551000 + ((r * 131 + i * 17) % 20000) * 74
    if d[k] ~= nil then d[k] = nil; count = count - 1 end
    d[k] = r; count = count + 1
  end
end
print(count .. " " .. s .. " " .. miss .. " " .. d[5551000] .. " " .. d[5551074])
