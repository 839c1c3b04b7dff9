local function add(a, b) return a + b end
local n = 0
for i = 1, 10000000 do n = add(n, 1) end
print(n)
