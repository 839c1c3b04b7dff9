# A daily call-centre report: per-agent lines of padded columns (calls, answered, average talk time as m:ss, answer rate and a bar) under a centred title, totalled and put together as one text per day.
function rep(s, n,    r) {
  r = ""
  while (n-- > 0) r = r s
  return r
}

function min_sec(secs) {
  return sprintf("%d:%02d", int(secs / 60), secs % 60)
}

BEGIN {
  split("Ann,Bob,Cyd,Dee,Eve,Fay,Gus,Hal", firsts, ",")
  for (a = 0; a < 24; a++) names[a] = firsts[a % 8 + 1] " " sprintf("%c", 65 + a) "."
  rule = rep("-", 48)
  seed = 1; check = 0
  for (day = 1; day <= 3000; day++) {
    title = "Daily report, day " day
    report = rep(" ", int((48 - length(title)) / 2)) title "\r\n"
    report = report sprintf("%-12s%6s%6s%7s%6s  Bar\r\n", "Agent", "Calls", "Ans", "Avg", "Rate") rule "\r\n"
    tot_calls = 0; tot_ans = 0; tot_talk = 0
    for (a = 0; a < 24; a++) {
      seed = (seed * 121 + 13) % 30011
      calls = 20 + seed % 60
      answered = calls - int(seed / 7) % 15
      talk = answered * (60 + (seed * 3) % 240)
      rate = int((answered * 100) / calls)
      line = sprintf("%-12s%6d%6d%7s%6s  %s", names[a], calls, answered, min_sec(int(talk / answered)), \
        rate "%", rep("#", int(rate / 10)))
      report = report line "\r\n"
      tot_calls += calls; tot_ans += answered; tot_talk += talk
    }
    report = report rule "\r\n" sprintf("%-12s%6d%6d%7s%6s\r\n", "Total", tot_calls, tot_ans, \
      min_sec(int(tot_talk / tot_ans)), int((tot_ans * 100) / tot_calls) "%")
    nlines = split(report, lines, "\r\n")
    check = (check * 7 + length(report) + nlines - 1 + index(report, "100%") + index(report, "#########")) % 1000003
  }
  print line "|" check
}
