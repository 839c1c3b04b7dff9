# Call detail records: padded semicolon fields split and trimmed, numbers normalised and masked, durations priced by the dialled prefix, logged again comma-joined.
prefixes = "0113,0207,07700,0800,0909,0161".split(",")
statuses = "answered,BUSY,No Answer,Answered,ANSWERED,failed".split(",")
bands = "peak, off peak,weekend ".split(",")
seed = 17; check = 0; billed = 0; failed = 0
line = ""
for i in range(1, 40001):
    seed = (seed * 91 + 7) % 30011
    rec = ("  " + str(70000 + i) + " ; +44 113 " + str(4960000 + seed) + " ;" + prefixes[seed % 6] +
           str(100000 + (seed * 13) % 900000) + "; " + statuses[seed % 6] + " ; " +
           ("0" + str(seed % 47))[-2:] + ":" + ("0" + str((seed * 7) % 60))[-2:] + " ;" + bands[seed % 3])

    f = rec.split(";")
    for j in range(len(f)):
        f[j] = f[j].strip(" ")
    caller = f[1].replace(" ", "")
    if caller[:3] == "+44":
        caller = "0" + caller[3:]
    called = f[2]
    status = f[3].upper()
    p = f[4].find(":")
    secs = int(f[4][:p]) * 60 + int(f[4][p + 1:])
    if status == "ANSWERED":
        if called[:2] == "07":
            rate = 12
        elif called[:4] == "0800":
            rate = 0
        elif called[:2] == "09":
            rate = 150
        else:
            rate = 4
        if "off" in f[5] or f[5] == "weekend":
            rate = rate // 2
        cost = ((secs + 59) // 60) * rate
        billed += 1
    else:
        cost = 0
        if status.startswith("FAIL"):
            failed += 1
    f[1] = caller[:5] + "XXX" + caller[-3:]
    f[3] = status.replace(" ", "_").lower()
    f[4] = str(secs)
    f[5] = f[5].replace(" ", "-") + "=" + str(cost)
    line = ",".join(f)
    check = (check * 7 + len(line) + line.find("XXX") + 1 + cost) % 1000003
print(line + " " + str(billed) + " " + str(failed) + " " + str(check))
