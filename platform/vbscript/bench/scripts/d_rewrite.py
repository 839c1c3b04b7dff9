# Dial records rewritten: each "name|number|prompt" line is split, the number stripped of punctuation, its country code and extension cut off, check-lettered and masked, the prompt's words recased, and the record joined again.
names = ["  Alice Smith", "bob JONES ", " Carol de Vries", "DAVE O'Neil  ", "carol de vries"]
prompts = ["press ONE for sales", " Press two For support ", "say the NAME of the person ", "enter your PIN then hash"]
s = 7
h = 0
for i in range(1, 25001):
    s = (s * 1103 + 12345) % 65536
    t = s % 3
    if t == 0:
        raw = "+44 (" + str(s % 90 + 10) + ") " + str(s) + "-" + str(s % 977)
    elif t == 1:
        raw = "0049 " + str(s) + " " + str(s % 977)
    else:
        raw = "(0" + str(s % 90 + 10) + ") " + str(s) + "-" + str(s % 97)
    if s % 5 == 0:
        raw = raw + " x" + str(s % 300)
    rec = names[i % 5] + "|" + raw + "|" + prompts[s % 4]
    f = rec.split("|")
    nm = f[0].strip(" ")
    num = f[1].strip(" ").replace("-", "").replace(" ", "").replace("(", "").replace(")", "")
    k = num.rfind("x")
    if k >= 0:
        ext = num[k + 1:]
        num = num[:k]
    else:
        ext = ""
    if num[:1] == "+":
        num = "00" + num[1:]
    if num[:2] == "00":
        cc = num[2:4]
        num = "0" + num[4:]
    else:
        cc = "44"
    total = 0
    for j in range(1, len(num) + 1):
        total += (ord(num[j - 1]) - 48) * (j % 3 + 1)
    chk = chr(65 + total % 26)
    words = prompts[s % 4].strip(" ").split(" ")
    for j in range(len(words)):
        w = words[j]
        if w.lower() == "pin":
            words[j] = w.upper()
        else:
            words[j] = w[:1].upper() + w[1:].lower()
    outl = ";".join([nm[:1].upper() + nm[1:].lower(), cc, num[:4] + "***" + num[-2:] + chk, ext, " ".join(words)])
    lnm = nm.lower()
    cmp = (lnm > names[4]) - (lnm < names[4])
    h = (h * 31 + len(outl) + ord(outl[-1]) + outl.find("For") + 1 + cmp + 1) % 1000003
print(h)
