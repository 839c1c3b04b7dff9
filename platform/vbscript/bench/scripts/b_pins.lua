-- Counts the key sequences a menu accepts, walking the digit tree by recursion: a key repeated is dropped, a neighbour key counts double, and the sum must fall right.
local function walk(depth, prev, sum)
  if depth == 0 then
    if sum % 7 == 3 then
      return 1
    else
      return 0
    end
  else
    local total = 0
    for d = 0, 9 do
      if d ~= prev then
        if d == prev + 1 or d == prev - 1 then
          total = total + walk(depth - 1, d, sum + d * 2)
        else
          total = total + walk(depth - 1, d, sum + d)
        end
      end
    end
    return total
  end
end

local h = 0
for first = 1, 9 do
  local count = walk(6, first, first)
  h = (h * 31 + count) % 1000003
end
print(h)
