# Call detail records: padded semicolon fields split and trimmed, numbers normalised and masked, durations priced by the dialled prefix, logged again comma-joined.
function trim(s) {
  sub(/^ +/, "", s)
  sub(/ +$/, "", s)
  return s
}

BEGIN {
  split("0113,0207,07700,0800,0909,0161", prefixes, ",")
  split("answered,BUSY,No Answer,Answered,ANSWERED,failed", statuses, ",")
  split("peak, off peak,weekend ", bands, ",")
  seed = 17; check = 0; billed = 0; failed = 0
  for (i = 1; i <= 40000; i++) {
    seed = (seed * 91 + 7) % 30011
    a = "0" (seed % 47); b = "0" ((seed * 7) % 60)
    rec = "  " (70000 + i) " ; +44 113 " (4960000 + seed) " ;" prefixes[seed % 6 + 1] \
      (100000 + (seed * 13) % 900000) "; " statuses[seed % 6 + 1] " ; " \
      substr(a, length(a) - 1) ":" substr(b, length(b) - 1) " ;" bands[seed % 3 + 1]

    n = split(rec, f, ";")
    for (j = 1; j <= n; j++) f[j] = trim(f[j])
    caller = f[2]
    gsub(/ /, "", caller)
    if (substr(caller, 1, 3) == "+44") caller = "0" substr(caller, 4)
    called = f[3]
    status = toupper(f[4])
    p = index(f[5], ":")
    secs = substr(f[5], 1, p - 1) * 60 + substr(f[5], p + 1)
    if (status == "ANSWERED") {
      if (substr(called, 1, 2) == "07") rate = 12
      else if (substr(called, 1, 4) == "0800") rate = 0
      else if (substr(called, 1, 2) == "09") rate = 150
      else rate = 4
      if (index(f[6], "off") > 0 || f[6] == "weekend") rate = int(rate / 2)
      cost = int((secs + 59) / 60) * rate
      billed++
    } else {
      cost = 0
      if (index(status, "FAIL") == 1) failed++
    }
    f[2] = substr(caller, 1, 5) "XXX" substr(caller, length(caller) - 2)
    st = status
    gsub(/ /, "_", st)
    f[4] = tolower(st)
    f[5] = secs
    band = f[6]
    gsub(/ /, "-", band)
    f[6] = band "=" cost
    line = f[1]
    for (j = 2; j <= n; j++) line = line "," f[j]
    check = (check * 7 + length(line) + index(line, "XXX") + cost) % 1000003
  }
  print line " " billed " " failed " " check
}
