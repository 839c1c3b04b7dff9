-- Keyed-in sums of digits with + - * and brackets, made up by a recursive generator, then parsed by recursive descent and worked out modulo 10007.
local src, pos, seed

local function rand(n)
  seed = (seed * 1103 + 12345) % 65536
  return (seed // 16) % n
end

local function gen(depth)
  local k = rand(10)
  if depth == 0 or k < 2 then
    return tostring(rand(1000))
  elseif k < 3 then
    return "(" .. gen(depth - 1) .. ")"
  else
    local a = gen(depth - 1)
    local r = rand(3) + 1
    local op = ("+-*"):sub(r, r)
    local b = gen(depth - 1)
    return a .. op .. b
  end
end

local parseExpr, parseTerm, parseFactor

function parseExpr()
  local v = parseTerm()
  while pos <= #src do
    local c = src:sub(pos, pos)
    if c == "+" then
      pos = pos + 1
      v = (v + parseTerm()) % 10007
    elseif c == "-" then
      pos = pos + 1
      v = (v - parseTerm() + 10007) % 10007
    else
      break
    end
  end
  return v
end

function parseTerm()
  local v = parseFactor()
  while pos <= #src do
    if src:sub(pos, pos) ~= "*" then break end
    pos = pos + 1
    v = (v * parseFactor()) % 10007
  end
  return v
end

function parseFactor()
  local v
  if src:sub(pos, pos) == "(" then
    pos = pos + 1
    v = parseExpr()
    pos = pos + 1
  else
    v = 0
    while pos <= #src do
      local c = src:sub(pos, pos)
      if c < "0" or c > "9" then break end
      v = v * 10 + c:byte() - 48
      pos = pos + 1
    end
  end
  return v
end

local exprs = {}
seed = 1
for i = 0, 299 do
  exprs[i] = gen(8)
end
local h = 0
for round = 1, 20 do
  for i = 0, 299 do
    src = exprs[i]
    pos = 1
    h = (h * 31 + parseExpr() + round) % 1000003
  end
end
print(h)
