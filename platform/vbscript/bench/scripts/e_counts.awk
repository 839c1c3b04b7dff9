# Calls counted per caller number (text keys), per extension (number keys) and per queue and hour in dictionaries of dictionaries; repeat callers found with Exists, quiet extensions removed, and the counts walked with For Each over Keys.
BEGIN {
  split("sales support billing retention callback", qnames, " ")
  s = 5; repeats = 0; ncaller = 0
  for (i = 1; i <= 400000; i++) {
    s = (s * 1103 + 12345) % 65536
    caller = "0" (7700000 + (int(s / 8) + i) % 3000)
    if (caller in by_caller) {
      by_caller[caller]++
      repeats++
    } else {
      by_caller[caller] = 1
      ncaller++
    }
    ext = 200 + (s + i) % 150
    by_ext[ext]++
    q = qnames[int(s / 4) % 5 + 1]
    hr = int(i / 10000) % 24
    by_queue[q, hr]++
  }
  for (k in by_ext) if (by_ext[k] < 2660) delete by_ext[k]
  total = 0; nExt = 0
  for (k in by_caller) total = (total + by_caller[k] * by_caller[k] + length(k)) % 4000003
  for (k in by_ext) { total = (total + k * by_ext[k]) % 4000003; nExt++ }
  for (key in by_queue) {
    split(key, part, SUBSEP)
    total = (total + length(part[1]) * (part[2] + 1) * by_queue[key]) % 4000003
  }
  print total " " ncaller " " nExt " " repeats
}
