local function add_one(a) local t = a + 1; return t end
local n = 0
for i = 1, 5000000 do n = add_one(n) end
print(n)
