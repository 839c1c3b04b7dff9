-- Dial records rewritten: each "name|number|prompt" line is split, the number stripped of punctuation, its country code and extension cut off, check-lettered and masked, the prompt's words recased, and the record joined again.
local function split(str, sep)
  local out, n, start = {}, 0, 1
  while true do
    local k = string.find(str, sep, start, true)
    n = n + 1
    if not k then out[n] = string.sub(str, start); return out end
    out[n] = string.sub(str, start, k - 1)
    start = k + 1
  end
end
local function trim(str) return (string.match(str, "^ *(.-) *$")) end
local function rfind(str, c)
  for k = #str, 1, -1 do
    if string.sub(str, k, k) == c then return k end
  end
  return 0
end
local names = {"  Alice Smith", "bob JONES ", " Carol de Vries", "DAVE O'Neil  ", "carol de vries"}
local prompts = {"press ONE for sales", " Press two For support ", "say the NAME of the person ", "enter your PIN then hash"}
local s, h = 7, 0
for i = 1, 25000 do
  s = (s * 1103 + 12345) % 65536
  local t = s % 3
  local raw
  if t == 0 then
    raw = "+44 (" .. (s % 90 + 10) .. ") " .. s .. "-" .. (s % 977)
  elseif t == 1 then
    raw = "0049 " .. s .. " " .. (s % 977)
  else
    raw = "(0" .. (s % 90 + 10) .. ") " .. s .. "-" .. (s % 97)
  end
  if s % 5 == 0 then raw = raw .. " x" .. (s % 300) end
  local rec = names[i % 5 + 1] .. "|" .. raw .. "|" .. prompts[s % 4 + 1]
  local f = split(rec, "|")
  local nm = trim(f[1])
  local num = trim(f[2]):gsub("%-", ""):gsub(" ", ""):gsub("%(", ""):gsub("%)", "")
  local k = rfind(num, "x")
  local ext
  if k > 0 then
    ext = string.sub(num, k + 1)
    num = string.sub(num, 1, k - 1)
  else
    ext = ""
  end
  if string.sub(num, 1, 1) == "+" then num = "00" .. string.sub(num, 2) end
  local cc
  if string.sub(num, 1, 2) == "00" then
    cc = string.sub(num, 3, 4)
    num = "0" .. string.sub(num, 5)
  else
    cc = "44"
  end
  local sum = 0
  for j = 1, #num do
    sum = sum + (string.byte(num, j) - 48) * (j % 3 + 1)
  end
  local chk = string.char(65 + sum % 26)
  local words = split(trim(prompts[s % 4 + 1]), " ")
  for j = 1, #words do
    local w = words[j]
    if string.lower(w) == "pin" then
      words[j] = string.upper(w)
    else
      words[j] = string.upper(string.sub(w, 1, 1)) .. string.lower(string.sub(w, 2))
    end
  end
  local outl = table.concat({string.upper(string.sub(nm, 1, 1)) .. string.lower(string.sub(nm, 2)), cc,
    string.sub(num, 1, 4) .. "***" .. string.sub(num, -2) .. chk, ext, table.concat(words, " ")}, ";")
  local lnm = string.lower(nm)
  local cmp = lnm < names[5] and -1 or (lnm > names[5] and 1 or 0)
  h = (h * 31 + #outl + string.byte(outl, -1) + (string.find(outl, "For", 1, true) or 0) + cmp + 1) % 1000003
end
print(h)
