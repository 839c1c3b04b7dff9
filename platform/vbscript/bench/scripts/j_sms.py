# SMS text codec: messages built from words are percent-encoded and decoded back with Asc/Chr/Hex/Mid, cut into 160-character segments at word breaks with Left/Mid/InStrRev, and a record of each is joined and split with Join/Split.
def encode(text):
    out = []
    for c in text:
        a = ord(c)
        if (48 <= a <= 57) or (65 <= a <= 90) or (97 <= a <= 122) or c == "-" or c == "." or c == "_":
            out.append(c)
        elif c == " ":
            out.append("+")
        else:
            out.append("%%%02X" % a)
    return "".join(out)


def decode(text):
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "+":
            out.append(" ")
        elif c == "%":
            out.append(chr(int(text[i + 1:i + 3], 16)))
            i += 2
        else:
            out.append(c)
        i += 1
    return "".join(out)


def segment(text):
    parts = []
    rest = text
    while len(rest) > 160:
        cut = rest.rfind(" ", 0, 161)
        if cut < 0:
            parts.append(rest[:160])
            rest = rest[160:]
        else:
            parts.append(rest[:cut])
            rest = rest[cut + 1:]
    parts.append(rest)
    return parts


words = ["your", "call", "is", "important", "to", "us", "please", "hold", "the", "line",
         "agent", "queue", "50%", "a&b", "why?", "tel:+441613", "#5", "[menu]", "caf=1", "ok"]
seed = 7
h = 0
nseg = 0
bad = 0
enc_total = 0
for m in range(1, 1201):
    seed = (seed * 1103 + 12345) % 65536
    nw = 10 + (seed // 16) % 50
    wbuf = []
    for j in range(nw):
        seed = (seed * 1103 + 12345) % 65536
        wbuf.append(words[(seed // 16) % 20])
    msg = " ".join(wbuf)
    enc = encode(msg)
    dec = decode(enc)
    if dec != msg:
        bad += 1
    segs = segment(msg)
    nseg += len(segs)
    for s in segs:
        h = (h * 31 + len(s) + ord(s[-1])) % 1000003
    rec = "|".join(["44" + str(7700000 + m), str(len(segs)), str(len(enc)), wbuf[0]])
    fields = rec.split("|")
    h = (h * 31 + int(fields[2]) + len(fields[3]) * int(fields[1]) + int(fields[0][-3:])) % 1000003
    enc_total += len(enc)
print("%d %d %d %d" % (h, nseg, enc_total, bad))
