-- N-queens by recursive backtracking: counts the solutions for boards of 4 to 11
-- and the squares tried on the way.
local n, tried = 0, 0
local cols, diagA, diagB = {}, {}, {}
for i = 0, 31 do cols[i] = 0; diagA[i] = 0; diagB[i] = 0 end

local function place(row)
  if row == n then
    return 1
  else
    local count = 0
    for c = 0, n - 1 do
      tried = tried + 1
      if cols[c] == 0 then
        if diagA[row + c] == 0 and diagB[row - c + n] == 0 then
          cols[c] = 1; diagA[row + c] = 1; diagB[row - c + n] = 1
          count = count + place(row + 1)
          cols[c] = 0; diagA[row + c] = 0; diagB[row - c + n] = 0
        end
      end
    end
    return count
  end
end

local total = 0
for size = 4, 11 do
  n = size
  local solutions = place(0)
  total = total * 10 + solutions % 10
  total = total % 1000003
end
print(total .. " " .. tried)
