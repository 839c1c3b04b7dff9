-- Text keys built at run time ("ext" .. n): looked up and counted up, new ones added, then gone over by their keys and their items, with the count, each round.
local d, count = {}, 0
for i = 1, 3000 do d["ext" .. (1000 + i)] = i; count = count + 1 end
local s, lens, found = 0, 0, 0
for r = 1, 140 do
  for i = 1, 3000 do
    local k = "ext" .. (1000 + (i * 7 + r * 13) % 4000)
    if d[k] ~= nil then
      d[k] = d[k] + r
      found = found + 1
    else
      d[k] = r
      count = count + 1
    end
  end
  for k in pairs(d) do lens = lens + #k end
  for _, v in pairs(d) do s = s + v % 97 end
  s = s + count * 2
end
print(count .. " " .. s .. " " .. lens .. " " .. found .. " " .. d["ext1001"] .. " " .. d["ext4999"])
