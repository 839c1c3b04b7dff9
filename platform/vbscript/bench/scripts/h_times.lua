-- Call times for reports and prompts: clock times made as "hh:mm:ss", read back with Split and CInt, checked against business hours and a lunch break, and call lengths shown as h:mm:ss or m:ss by small helper functions with locals, with \ and Mod and Right("0" & x, 2).
local function two(x)
  return string.sub("0" .. x, -2)
end

local function clockTime(secs)
  local h = (secs // 3600) % 24
  local m = (secs % 3600) // 60
  local s = secs % 60
  return two(h) .. ":" .. two(m) .. ":" .. two(s)
end

local function split(s, sep)
  local parts, start = {}, 1
  while true do
    local p = string.find(s, sep, start, true)
    if not p then break end
    parts[#parts + 1] = s:sub(start, p - 1)
    start = p + #sep
  end
  parts[#parts + 1] = s:sub(start)
  return parts
end

local function parseTime(t)
  local parts = split(t, ":")
  local h = tonumber(parts[1])
  local m = tonumber(parts[2])
  local s = tonumber(parts[3])
  return h * 3600 + m * 60 + s
end

local function formatDuration(secs)
  local h = secs // 3600
  local m = (secs % 3600) // 60
  local s = secs % 60
  if h > 0 then
    return h .. ":" .. two(m) .. ":" .. two(s)
  end
  return m .. ":" .. two(s)
end

local function isBusinessHour(h, m)
  local mins = h * 60 + m
  local open = 8 * 60 + 30
  local shut = 17 * 60 + 30
  if mins < open or mins >= shut then
    return false
  elseif h == 12 and m < 45 then
    return false
  end
  return true
end

local function minutesToOpen(h, m)
  local mins = h * 60 + m
  local open = 8 * 60 + 30
  if mins < open then return open - mins end
  return 24 * 60 - mins + open
end

local seed, h, open, closed = 11, 0, 0, 0
for i = 1, 30000 do
  seed = (seed * 1103 + 12345) % 65536
  local start = (seed * 13 + i * 7) % 86400
  seed = (seed * 1103 + 12345) % 65536
  local length
  if seed % 10 == 0 then length = seed // 4 else length = seed % 900 end
  local t = clockTime(start)
  local back = parseTime(t)
  local fin = clockTime(back + length)
  local parts = split(fin, ":")
  local wait
  if isBusinessHour(tonumber(parts[1]), tonumber(parts[2])) then
    open = open + 1
    wait = 0
  else
    closed = closed + 1
    wait = minutesToOpen(tonumber(parts[1]), tonumber(parts[2]))
  end
  local shown = formatDuration(length)
  h = (h * 31 + #shown * 101 + back % 97 + wait + parseTime(fin) % 13) % 1000003
end
print(h .. " " .. open .. " " .. closed)
