-- Prompt texts for amounts: numbers 0..999999 spoken as words ("one hundred twenty three thousand ...") from arrays of words, shown padded with Space, and prompt templates filled field by field, each "{name}" found with InStr and put in with Replace.
local ones = { [0] = "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen" }
local tens = { [0] = "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety" }
local fieldNames = { "name", "amount", "calls", "queue" }
local fieldValues = {}
local templates = { [0] = "Hello {name}, your balance is {amount} pounds.",
  "{name}, you have {calls} new messages. Press one to hear them.",
  "There are {calls} callers ahead of you in the {queue} queue, {name}.",
  "You owe {amount} pounds. To pay {amount} pounds now, press two." }

local function trim(s)
  return (s:gsub("^%s+", ""):gsub("%s+$", ""))
end

local function belowThousand(n)
  local s = ""
  local r = n % 100
  if n >= 100 then s = ones[n // 100] .. " hundred" end
  if r >= 20 then
    s = s .. " " .. tens[r // 10]
    if r % 10 > 0 then s = s .. " " .. ones[r % 10] end
  elseif r > 0 then
    s = s .. " " .. ones[r]
  end
  return trim(s)
end

local function speak(n)
  if n == 0 then return "zero" end
  local s = ""
  if n >= 1000 then s = belowThousand(n // 1000) .. " thousand" end
  if n % 1000 > 0 then s = s .. " " .. belowThousand(n % 1000) end
  return trim(s)
end

local function fieldValue(key)
  for i = 1, #fieldNames do
    if fieldNames[i] == key then return fieldValues[i] end
  end
  return ""
end

local function replace(s, old, new)
  local out, start = {}, 1
  while true do
    local p = string.find(s, old, start, true)
    if not p then break end
    out[#out + 1] = s:sub(start, p - 1)
    out[#out + 1] = new
    start = p + #old
  end
  out[#out + 1] = s:sub(start)
  return table.concat(out)
end

local function fill(tpl)
  local s = tpl
  local p = string.find(s, "{", 1, true)
  while p do
    local q = string.find(s, "}", p, true)
    local key = s:sub(p + 1, q - 1)
    s = replace(s, "{" .. key .. "}", fieldValue(key))
    p = string.find(s, "{", 1, true)
  end
  return s
end

local function capital(s)
  return s:sub(1, 1):upper() .. s:sub(2)
end

local names = { [0] = "Alice", "Bob", "Carol", "Dev", "Erin", "Farid", "Grace" }
local h, seed = 0, 7
for i = 1, 20000 do
  seed = (seed * 1103 + 12345) % 65536
  local n = (seed * 15 + i) % 1000000
  if i % 5 == 0 then n = n % 1000 end
  local words = speak(n)
  local ns = tostring(n)
  local line = string.rep(" ", 12 - #ns) .. ns .. "  " .. capital(words)
  fieldValues[1] = names[i % 7]
  fieldValues[2] = words
  fieldValues[3] = speak(i % 40)
  fieldValues[4] = trim(string.sub("sales   billing support ", (i % 3) * 8 + 1, (i % 3) * 8 + 8))
  local text = fill(templates[i % 4])
  local spaces = select(2, text:gsub(" ", ""))
  local th = string.find(text, "thousand", 1, true) or 0
  h = (h * 31 + #line + #text * 7 + th + spaces) % 1000003
end
print(h)
