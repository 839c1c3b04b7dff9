# SIP call records rewritten: each "uri,seconds,disposition,queue" line is split, the caller and gateway cut out of the URI, the number's plus replaced and masked, the length shown as hh:mm:ss, the gateway as three digits, fields recased and joined by bars.
function trim(str) { sub(/^ +/, "", str); sub(/ +$/, "", str); return str }
BEGIN {
  disps[0] = " answered"; disps[1] = "No Answer "; disps[2] = "BUSY"; disps[3] = " failed "
  queues[0] = "  Sales"; queues[1] = "Support  "; queues[2] = " BILLING "
  s = 3; h = 0
  for (i = 1; i <= 60000; i++) {
    s = (s * 1103 + 12345) % 65536
    line = "sip:+44" (7000000 + s * 3) "@gw" (s % 40) ".example.net;tag=" (s % 977) "," ((s * 7) % 5000) "," disps[s % 4] "," queues[i % 3]
    split(line, f, ",")
    uri = f[1]
    at = index(uri, "@")
    semi = index(uri, ";")
    user = substr(uri, 5, at - 5)
    gsub(/\+/, "00", user)
    host = substr(uri, at + 1, semi - at - 1)
    tag = substr(uri, index(uri, "tag=") + 4)
    dur = f[2] + 0
    hms = sprintf("%02d:%02d:%02d", int(dur / 3600), int(dur / 60) % 60, dur % 60)
    disp = toupper(trim(f[3]))
    queue = tolower(trim(f[4]))
    gw = sprintf("%03d", substr(host, 3, index(host, ".") - 3))
    outl = substr(user, 1, 4) "****" substr(user, length(user) - 2) "|" gw "|" hms "|" disp "|" queue "|" tag
    h = (h * 31 + length(outl) + index(outl, "ANSWER") + index(outl, ":") + length(tag)) % 1000003
  }
  print h
}
