# A daily call-centre report: per-agent lines of padded columns (calls, answered, average talk time as m:ss, answer rate and a bar) under a centred title, totalled and put together as one text per day.
def min_sec(secs):
    return "%d:%02d" % (secs // 60, secs % 60)


firsts = "Ann,Bob,Cyd,Dee,Eve,Fay,Gus,Hal".split(",")
names = [firsts[a % 8] + " " + chr(65 + a) + "." for a in range(24)]
rule = "-" * 48
seed = 1; check = 0
line = ""
for day in range(1, 3001):
    title = "Daily report, day " + str(day)
    out = [" " * ((48 - len(title)) // 2) + title,
           "Agent".ljust(12) + "Calls".rjust(6) + "Ans".rjust(6) + "Avg".rjust(7) + "Rate".rjust(6) + "  Bar",
           rule]
    tot_calls = tot_ans = tot_talk = 0
    for a in range(24):
        seed = (seed * 121 + 13) % 30011
        calls = 20 + seed % 60
        answered = calls - (seed // 7) % 15
        talk = answered * (60 + (seed * 3) % 240)
        rate = (answered * 100) // calls
        line = (names[a].ljust(12) + str(calls).rjust(6) + str(answered).rjust(6) + min_sec(talk // answered).rjust(7) +
                (str(rate) + "%").rjust(6) + "  " + "#" * (rate // 10))
        out.append(line)
        tot_calls += calls; tot_ans += answered; tot_talk += talk
    out.append(rule)
    out.append("Total".ljust(12) + str(tot_calls).rjust(6) + str(tot_ans).rjust(6) +
               min_sec(tot_talk // tot_ans).rjust(7) + (str((tot_ans * 100) // tot_calls) + "%").rjust(6))
    out.append("")
    report = "\r\n".join(out)
    lines = report.split("\r\n")
    check = (check * 7 + len(report) + len(lines) - 1 + report.find("100%") + 1 + report.find("#########") + 1) % 1000003
print(line + "|" + str(check))
