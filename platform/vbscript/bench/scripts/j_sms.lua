-- SMS text codec: messages built from words are percent-encoded and decoded back with Asc/Chr/Hex/Mid, cut into 160-character segments at word breaks with Left/Mid/InStrRev, and a record of each is joined and split with Join/Split.
local function encode(text)
  local out = {}
  for i = 1, #text do
    local c = text:sub(i, i)
    local a = c:byte()
    if (a >= 48 and a <= 57) or (a >= 65 and a <= 90) or (a >= 97 and a <= 122) or c == "-" or c == "." or c == "_" then
      out[#out + 1] = c
    elseif c == " " then
      out[#out + 1] = "+"
    else
      out[#out + 1] = string.format("%%%02X", a)
    end
  end
  return table.concat(out)
end

local function decode(text)
  local out = {}
  local i = 1
  while i <= #text do
    local c = text:sub(i, i)
    if c == "+" then
      out[#out + 1] = " "
    elseif c == "%" then
      out[#out + 1] = string.char(tonumber(text:sub(i + 1, i + 2), 16))
      i = i + 2
    else
      out[#out + 1] = c
    end
    i = i + 1
  end
  return table.concat(out)
end

local function segment(text)
  local parts = {}
  local rest = text
  while #rest > 160 do
    local cut = rest:sub(1, 161):match(".*() ")
    if cut == nil then
      parts[#parts + 1] = rest:sub(1, 160)
      rest = rest:sub(161)
    else
      parts[#parts + 1] = rest:sub(1, cut - 1)
      rest = rest:sub(cut + 1)
    end
  end
  parts[#parts + 1] = rest
  return parts
end

local function split(s, sep)
  local fields = {}
  for f in (s .. sep):gmatch("(.-)" .. sep:gsub("%p", "%%%0")) do fields[#fields + 1] = f end
  return fields
end

local words = { "your", "call", "is", "important", "to", "us", "please", "hold", "the", "line",
  "agent", "queue", "50%", "a&b", "why?", "tel:+441613", "#5", "[menu]", "caf=1", "ok" }
local seed, h, nseg, bad, encTotal = 7, 0, 0, 0, 0
for m = 1, 1200 do
  seed = (seed * 1103 + 12345) % 65536
  local nw = 10 + (seed // 16) % 50
  local wbuf = {}
  for j = 1, nw do
    seed = (seed * 1103 + 12345) % 65536
    wbuf[j] = words[(seed // 16) % 20 + 1]
  end
  local msg = table.concat(wbuf, " ")
  local enc = encode(msg)
  local dec = decode(enc)
  if dec ~= msg then bad = bad + 1 end
  local segs = segment(msg)
  nseg = nseg + #segs
  for _, s in ipairs(segs) do
    h = (h * 31 + #s + s:byte(-1)) % 1000003
  end
  local rec = table.concat({ "44" .. (7700000 + m), tostring(#segs), tostring(#enc), wbuf[1] }, "|")
  local fields = split(rec, "|")
  h = (h * 31 + tonumber(fields[3]) + #fields[4] * tonumber(fields[2]) + tonumber(fields[1]:sub(-3))) % 1000003
  encTotal = encTotal + #enc
end
print(h .. " " .. nseg .. " " .. encTotal .. " " .. bad)
