-- Charging rules written as arithmetic in text ("(mins + 5) / 6 * 6 * rate / 60 + conn"), worked out for many calls by a recursive descent parser: ParseExpr, ParseTerm and ParseFactor share a global position, read characters with Mid, skip blanks, and look the call's figures up by name.
local src, pos = "", 1
local varNames = { "mins", "rate", "conn", "band" }
local varValues = { 0, 0, 0, 0 }
local parseExpr

local function skipBlanks()
  while pos <= #src do
    if string.sub(src, pos, pos) ~= " " then break end
    pos = pos + 1
  end
end

local function lookup(name)
  for i = 1, #varNames do
    if varNames[i] == name then return varValues[i] end
  end
  return 0
end

local function parseFactor()
  skipBlanks()
  local c = string.sub(src, pos, pos)
  local v
  if c == "(" then
    pos = pos + 1
    v = parseExpr()
    skipBlanks()
    pos = pos + 1
  elseif c >= "0" and c <= "9" then
    v = 0
    while pos <= #src do
      c = string.sub(src, pos, pos)
      if c < "0" or c > "9" then break end
      v = v * 10 + tonumber(c)
      pos = pos + 1
    end
  else
    local start = pos
    while pos <= #src do
      c = string.sub(src, pos, pos)
      if c < "a" or c > "z" then break end
      pos = pos + 1
    end
    v = lookup(string.sub(src, start, pos - 1))
  end
  return v
end

local function parseTerm()
  local v = parseFactor()
  while true do
    skipBlanks()
    local op = string.sub(src, pos, pos)
    if op == "*" then
      pos = pos + 1
      v = v * parseFactor()
    elseif op == "/" then
      pos = pos + 1
      local d = parseFactor()
      if d == 0 then v = 0 else v = v // d end
    elseif op == "%" then
      pos = pos + 1
      local d = parseFactor()
      if d == 0 then v = 0 else v = v % d end
    else
      break
    end
  end
  return v
end

parseExpr = function()
  local v = parseTerm()
  while true do
    skipBlanks()
    local op = string.sub(src, pos, pos)
    if op == "+" then
      pos = pos + 1
      v = v + parseTerm()
    elseif op == "-" then
      pos = pos + 1
      v = v - parseTerm()
    else
      break
    end
  end
  return v
end

local function evaluate(text)
  src = text
  pos = 1
  return parseExpr()
end

local rules = { "12+3*(4-1)",
  "mins * rate + conn",
  "(mins + 5) / 6 * 6 * rate / 60 + conn",
  "mins * rate - mins / 10 * (rate / 4)",
  "((mins - 1) / 60 + 1) * 100 % 7 + rate * (3 + 4 * 2)",
  "band * 100 + (mins % 60) * (rate + band) / 3",
  "conn + (mins * (rate + 2 * band)) % 1000 / 10",
  "(rate - band) * (mins - conn % 10) / 2" }
local seed, h, total = 3, 0, 0
for i = 1, 3000 do
  seed = (seed * 1103 + 12345) % 65536
  varValues[1] = seed % 120 + 11
  varValues[2] = (seed // 7) % 50 + 4
  varValues[3] = (seed // 11) % 100
  varValues[4] = i % 4
  for r = 1, #rules do
    local v = evaluate(rules[r])
    total = total + v
    h = (h * 31 + math.abs(v) % 100000) % 1000003
  end
end
print(h .. " " .. total)
