-- A CSV field parser: customer rows with padded fields are split, trimmed and
-- normalised (names as "LAST, First", cities in lower case, amounts in cents),
-- then joined again as pipe-separated lines.
local function split(s, sep)
  local t, n, start = {}, 0, 1
  while true do
    local p = string.find(s, sep, start, true)
    if not p then break end
    n = n + 1; t[n] = string.sub(s, start, p - 1)
    start = p + #sep
  end
  n = n + 1; t[n] = string.sub(s, start)
  return t, n
end

local function trim(s) return (string.match(s, "^ *(.-) *$")) end

local function parseRow(line)
  local f, n = split(line, ",")
  for i = 1, n do
    f[i] = trim(f[i])
  end
  local name = f[2]
  local sp = string.find(name, " ", 1, true)
  local first = string.sub(name, 1, sp - 1)
  local last = string.sub(name, sp + 1)
  first = string.upper(string.sub(first, 1, 1)) .. string.lower(string.sub(first, 2))
  last = string.upper((string.gsub(last, "'", "")))
  f[2] = last .. ", " .. first
  f[3] = string.lower(f[3])
  f[4] = (string.gsub(f[4], "%.", ""))
  if #f[5] == 0 then f[5] = "N" end
  return table.concat(f, "|", 1, n)
end

local firsts = split("anna,BOB,carla,Dev,eric,fay,gus,hana", ",")
local lasts = split("smith,o'neil,jones,van dyke,li,garcia", ",")
local cities = split("Leeds,YORK,Bath,hull,Ely", ",")
local rows = {}
local seed = 3
for i = 0, 199 do
  seed = (seed * 73 + 41) % 10007
  rows[i] = " " .. (1000 + i) .. " , " .. firsts[seed % 8 + 1] .. " " .. lasts[seed % 6 + 1] .. ",  " ..
    cities[seed % 5 + 1] .. " ," .. (seed % 500) .. "." .. string.sub("0" .. (seed % 100), -2) .. ", " ..
    string.sub("Y N", seed % 3 + 1, seed % 3 + 1)
end
local check = 0
for pass = 1, 300 do
  for i = 0, 199 do
    local s = parseRow(rows[i])
    check = (check * 7 + #s + (string.find(s, "|", 1, true) or 0) + (string.find(s, ", ", 1, true) or 0)) % 1000003
  end
end
print(parseRow(rows[7]) .. " " .. check)
