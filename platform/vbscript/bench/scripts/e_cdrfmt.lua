-- SIP call records rewritten: each "uri,seconds,disposition,queue" line is split, the caller and gateway cut out of the URI, the number's plus replaced and masked, the length shown as hh:mm:ss, the gateway as three digits, fields recased and joined by bars.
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
local disps = {" answered", "No Answer ", "BUSY", " failed "}
local queues = {"  Sales", "Support  ", " BILLING "}
local s, h = 3, 0
for i = 1, 60000 do
  s = (s * 1103 + 12345) % 65536
  local line = "sip:+44" .. (7000000 + s * 3) .. "@gw" .. (s % 40) .. ".example.net;tag=" .. (s % 977) .. "," .. ((s * 7) % 5000) .. "," .. disps[s % 4 + 1] .. "," .. queues[i % 3 + 1]
  local f = split(line, ",")
  local uri = f[1]
  local at = string.find(uri, "@", 1, true)
  local semi = string.find(uri, ";", 1, true)
  local user = string.gsub(string.sub(uri, 5, at - 1), "%+", "00")
  local host = string.sub(uri, at + 1, semi - 1)
  local tag = string.sub(uri, string.find(uri, "tag=", 1, true) + 4)
  local dur = tonumber(f[2])
  local hms = string.format("%02d:%02d:%02d", dur // 3600, (dur // 60) % 60, dur % 60)
  local disp = string.upper(trim(f[3]))
  local queue = string.lower(trim(f[4]))
  local gw = string.format("%03d", tonumber(string.sub(host, 3, string.find(host, ".", 1, true) - 1)))
  local outl = table.concat({string.sub(user, 1, 4) .. "****" .. string.sub(user, -3), gw, hms, disp, queue, tag}, "|")
  h = (h * 31 + #outl + (string.find(outl, "ANSWER", 1, true) or 0) + (string.find(outl, ":", 1, true) or 0) + #tag) % 1000003
end
print(h)
