-- Prompt templates filled in: each {name}, {amount} and {date} field found by scanning with InStr and Mid and put in with Replace, amounts spoken as pounds and pence in words, callers' names trimmed and recased with UCase and LCase, a receipt line padded with String and Space, and every filled prompt wrapped to 40 columns at word breaks.
local ones = { [0] = "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen" }
local tens = { [0] = "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety" }
local months = { [0] = "January", "February", "March", "April", "May", "June", "July", "August",
  "September", "October", "November", "December" }
local templates = { [0] = "Good morning {Name}. Your payment of {amount} was received on {date} and your account is now up to date.",
  "{NAME}, we could not take {amount} on {date}. Please call us back or press one to pay {amount} now.",
  "Thank you {name}. A refund of {Amount} will reach your card within five working days of {date}.",
  "Your next bill of {amount} is due on {DATE}. To hear it again press star, {name}." }
local rawNames = { [0] = "  aLIce ", "BOB", " carol", "dEv  ", "  ERIN  ", "farid", " Grace ", "heNRY" }

local function trim(s)
  return (s:gsub("^ +", ""):gsub(" +$", ""))
end

local function words(n)
  local s = ""
  if n >= 1000 then
    s = words(n // 1000) .. " thousand"
    n = n % 1000
    if n == 0 then return s end
  end
  if n >= 100 then
    s = s .. " " .. ones[n // 100] .. " hundred"
    n = n % 100
    if n > 0 then s = s .. " and" end
  end
  if n >= 20 then
    s = s .. " " .. tens[n // 10]
    if n % 10 > 0 then s = s .. "-" .. ones[n % 10] end
  elseif n > 0 or s == "" then
    s = s .. " " .. ones[n]
  end
  return trim(s)
end

local function spokenAmount(pence)
  local pounds, p = pence // 100, pence % 100
  local s = words(pounds) .. " pound"
  if pounds ~= 1 then s = s .. "s" end
  if p > 0 then s = s .. " and " .. words(p) .. " pence" end
  return s
end

local function ordinal(d)
  local suffix = "th"
  if d % 10 == 1 and d ~= 11 then suffix = "st" end
  if d % 10 == 2 and d ~= 12 then suffix = "nd" end
  if d % 10 == 3 and d ~= 13 then suffix = "rd" end
  return d .. suffix
end

local function properName(raw)
  local t = trim(raw)
  return t:sub(1, 1):upper() .. t:sub(2):lower()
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

local function fill(tpl, name, amount, date)
  local s = tpl
  local p = string.find(s, "{", 1, true)
  while p do
    local q = string.find(s, "}", p, true)
    local field = s:sub(p, q)
    local key = field:lower()
    local value
    if key == "{name}" then value = name
    elseif key == "{amount}" then value = amount
    elseif key == "{date}" then value = date
    else value = "" end
    s = replace(s, field, value)
    p = string.find(s, "{", p + #value, true)
  end
  return s
end

local function wrap(text, width)
  local s, h, lines = text, 0, 0
  while #s > width do
    local head = s:sub(1, width + 1)
    local cut = 0
    for k = #head, 1, -1 do
      if head:byte(k) == 32 then cut = k break end
    end
    local line = s:sub(1, cut - 1)
    s = s:sub(cut + 1)
    line = line .. string.rep(" ", width - #line) .. "|"
    h = (h * 7 + #trim(line) + line:byte(1)) % 1000003
    lines = lines + 1
  end
  return (h * 7 + #s) % 1000003, lines + 1
end

local h, seed = 0, 11
for i = 1, 12000 do
  seed = (seed * 1103 + 12345) % 65536
  local pence = (seed * 7 + i) % 250000
  if i % 6 == 0 then pence = pence % 100 end
  local day = seed % 28 + 1
  local month = (seed // 28) % 12
  local name = properName(rawNames[i % 8])
  local amount = spokenAmount(pence)
  local date = "the " .. ordinal(day) .. " of " .. months[month]
  local text = fill(templates[i % 4], name, amount, date)
  local w, lines = wrap(text, 40)
  local label = (name:upper() .. " " .. string.rep(".", 20)):sub(1, 20)
  local money = string.rep(" ", 10) .. (pence // 100) .. "." .. ("0" .. (pence % 100)):sub(-2)
  local receipt = label .. money:sub(-10)
  local dots = select(2, receipt:gsub("%.", ""))
  local pp = string.find(text, "pence", 1, true) or 0
  h = (h * 31 + w + lines * 101 + #text + pp + #receipt - dots) % 1000003
end
print(h)
