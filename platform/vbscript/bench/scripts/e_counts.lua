-- Calls counted per caller number (text keys), per extension (number keys) and per queue and hour in dictionaries of dictionaries; repeat callers found with Exists, quiet extensions removed, and the counts walked with For Each over Keys.
local byCaller, byExt, byQueue = {}, {}, {}
local nCaller = 0
local qnames = {"sales", "support", "billing", "retention", "callback"}
local s, repeats = 5, 0
for i = 1, 400000 do
  s = (s * 1103 + 12345) % 65536
  local caller = "0" .. (7700000 + (s // 8 + i) % 3000)
  if byCaller[caller] then
    byCaller[caller] = byCaller[caller] + 1
    repeats = repeats + 1
  else
    byCaller[caller] = 1
    nCaller = nCaller + 1
  end
  local ext = 200 + (s + i) % 150
  byExt[ext] = (byExt[ext] or 0) + 1
  local q = qnames[(s // 4) % 5 + 1]
  local hr = (i // 10000) % 24
  local inner = byQueue[q]
  if not inner then inner = {}; byQueue[q] = inner end
  inner[hr] = (inner[hr] or 0) + 1
end
for k, c in pairs(byExt) do
  if c < 2660 then byExt[k] = nil end
end
local total, nExt = 0, 0
for k, c in pairs(byCaller) do
  total = (total + c * c + #k) % 4000003
end
for k, c in pairs(byExt) do
  total = (total + k * c) % 4000003
  nExt = nExt + 1
end
for q, inner in pairs(byQueue) do
  for k, c in pairs(inner) do
    total = (total + #q * (k + 1) * c) % 4000003
  end
end
print(total .. " " .. nCaller .. " " .. nExt .. " " .. repeats)
