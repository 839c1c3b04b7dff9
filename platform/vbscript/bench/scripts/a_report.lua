-- A daily call-centre report: per-agent lines of padded columns (calls, answered, average talk time as m:ss, answer rate and a bar) under a centred title, totalled and put together as one text per day.
local function minSec(secs)
  return string.format("%d:%02d", secs // 60, secs % 60)
end

local firsts = { "Ann", "Bob", "Cyd", "Dee", "Eve", "Fay", "Gus", "Hal" }
local names = {}
for a = 0, 23 do
  names[a] = firsts[a % 8 + 1] .. " " .. string.char(65 + a) .. "."
end
local rule = string.rep("-", 48)
local seed, check = 1, 0
local line
for day = 1, 3000 do
  local title = "Daily report, day " .. day
  local out = {}
  out[#out + 1] = string.rep(" ", (48 - #title) // 2) .. title
  out[#out + 1] = string.format("%-12s%6s%6s%7s%6s  Bar", "Agent", "Calls", "Ans", "Avg", "Rate")
  out[#out + 1] = rule
  local totCalls, totAns, totTalk = 0, 0, 0
  for a = 0, 23 do
    seed = (seed * 121 + 13) % 30011
    local calls = 20 + seed % 60
    local answered = calls - (seed // 7) % 15
    local talk = answered * (60 + (seed * 3) % 240)
    local rate = (answered * 100) // calls
    line = string.format("%-12s%6d%6d%7s%6s  %s", names[a], calls, answered, minSec(talk // answered),
      rate .. "%", string.rep("#", rate // 10))
    out[#out + 1] = line
    totCalls = totCalls + calls; totAns = totAns + answered; totTalk = totTalk + talk
  end
  out[#out + 1] = rule
  out[#out + 1] = string.format("%-12s%6d%6d%7s%6s", "Total", totCalls, totAns, minSec(totTalk // totAns),
    ((totAns * 100) // totCalls) .. "%")
  out[#out + 1] = ""
  local report = table.concat(out, "\r\n")
  local nlines = 0
  for _ in string.gmatch(report, "\r\n") do nlines = nlines + 1 end
  check = (check * 7 + #report + nlines + (string.find(report, "100%", 1, true) or 0) +
    (string.find(report, "#########", 1, true) or 0)) % 1000003
end
print(line .. "|" .. check)
