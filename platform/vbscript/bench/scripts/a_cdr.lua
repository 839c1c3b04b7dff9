-- Call detail records: padded semicolon fields split and trimmed, numbers normalised and masked, durations priced by the dialled prefix, logged again comma-joined.
local function split(s, sep)
  local t, start = {}, 1
  while true do
    local p = string.find(s, sep, start, true)
    if not p then
      t[#t + 1] = string.sub(s, start)
      return t
    end
    t[#t + 1] = string.sub(s, start, p - 1)
    start = p + #sep
  end
end

local function trim(s)
  return (string.match(s, "^ *(.-) *$"))
end

local prefixes = split("0113,0207,07700,0800,0909,0161", ",")
local statuses = split("answered,BUSY,No Answer,Answered,ANSWERED,failed", ",")
local bands = split("peak, off peak,weekend ", ",")
local seed, check, billed, failed = 17, 0, 0, 0
local line
for i = 1, 40000 do
  seed = (seed * 91 + 7) % 30011
  local rec = "  " .. (70000 + i) .. " ; +44 113 " .. (4960000 + seed) .. " ;" .. prefixes[seed % 6 + 1] ..
    (100000 + (seed * 13) % 900000) .. "; " .. statuses[seed % 6 + 1] .. " ; " ..
    string.sub("0" .. (seed % 47), -2) .. ":" .. string.sub("0" .. ((seed * 7) % 60), -2) .. " ;" .. bands[seed % 3 + 1]

  local f = split(rec, ";")
  for j = 1, #f do
    f[j] = trim(f[j])
  end
  local caller = string.gsub(f[2], " ", "")
  if string.sub(caller, 1, 3) == "+44" then caller = "0" .. string.sub(caller, 4) end
  local called = f[3]
  local status = string.upper(f[4])
  local p = string.find(f[5], ":", 1, true)
  local secs = tonumber(string.sub(f[5], 1, p - 1)) * 60 + tonumber(string.sub(f[5], p + 1))
  local cost
  if status == "ANSWERED" then
    local rate
    if string.sub(called, 1, 2) == "07" then
      rate = 12
    elseif string.sub(called, 1, 4) == "0800" then
      rate = 0
    elseif string.sub(called, 1, 2) == "09" then
      rate = 150
    else
      rate = 4
    end
    if string.find(f[6], "off", 1, true) or f[6] == "weekend" then rate = rate // 2 end
    cost = ((secs + 59) // 60) * rate
    billed = billed + 1
  else
    cost = 0
    if string.find(status, "FAIL", 1, true) == 1 then failed = failed + 1 end
  end
  f[2] = string.sub(caller, 1, 5) .. "XXX" .. string.sub(caller, -3)
  f[4] = string.lower((string.gsub(status, " ", "_")))
  f[5] = secs
  f[6] = string.gsub(f[6], " ", "-") .. "=" .. cost
  line = table.concat(f, ",")
  check = (check * 7 + #line + (string.find(line, "XXX", 1, true) or 0) + cost) % 1000003
end
print(line .. " " .. billed .. " " .. failed .. " " .. check)
