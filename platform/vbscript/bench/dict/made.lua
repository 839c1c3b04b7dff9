-- Keys made with ..: stored, read back by keys made again, the items summed
-- over the keys and over the values, half of the keys removed.
local d, count = {}, 0
for i = 1, 100000 do d["k" .. i] = i; count = count + 1 end
local s = 0
for i = 1, 100000 do s = s + d["k" .. (i * 7 % 100000 + 1)] end
local t = 0
for k in pairs(d) do t = t + d[k] end
local n = 0
for _, v in pairs(d) do n = n + v end
for i = 1, 100000, 2 do d["k" .. i] = nil; count = count - 1 end
local function b(x) return x and "True" or "False" end
print(count .. " " .. s .. " " .. t .. " " .. n .. " " .. b(d["k2"] ~= nil) .. " " .. b(d["k3"] ~= nil))
