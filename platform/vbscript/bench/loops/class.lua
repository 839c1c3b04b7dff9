local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({ total = 0 }, Counter) end
function Counter:getValue() return self.total end
function Counter:setValue(v) self.total = v end
function Counter:add(n) self.total = self.total + n end
local c = Counter.new()
for i = 1, 1000000 do c:add(3); c:setValue(c:getValue() - 1) end
print(c:getValue())
