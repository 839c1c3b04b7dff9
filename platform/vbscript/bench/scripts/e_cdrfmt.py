# SIP call records rewritten: each "uri,seconds,disposition,queue" line is split, the caller and gateway cut out of the URI, the number's plus replaced and masked, the length shown as hh:mm:ss, the gateway as three digits, fields recased and joined by bars.
disps = [" answered", "No Answer ", "BUSY", " failed "]
queues = ["  Sales", "Support  ", " BILLING "]
s, h = 3, 0
for i in range(1, 60001):
    s = (s * 1103 + 12345) % 65536
    line = "sip:+44" + str(7000000 + s * 3) + "@gw" + str(s % 40) + ".example.net;tag=" + str(s % 977) + "," + str((s * 7) % 5000) + "," + disps[s % 4] + "," + queues[i % 3]
    f = line.split(",")
    uri = f[0]
    at = uri.find("@")
    semi = uri.find(";")
    user = uri[4:at].replace("+", "00")
    host = uri[at + 1:semi]
    tag = uri[uri.find("tag=") + 4:]
    dur = int(f[1])
    hms = "%02d:%02d:%02d" % (dur // 3600, (dur // 60) % 60, dur % 60)
    disp = f[2].strip().upper()
    queue = f[3].strip().lower()
    gw = "%03d" % int(host[2:host.find(".")])
    outl = "|".join([user[:4] + "****" + user[-3:], gw, hms, disp, queue, tag])
    h = (h * 31 + len(outl) + outl.find("ANSWER") + 1 + outl.find(":") + 1 + len(tag)) % 1000003
print(h)
