# A trunk routing table: each dialled number is matched to its longest known prefix by trying Left(number, k) for k from its whole length down to one in a Dictionary of prefixes to trunk names, unmatched calls go to a default trunk, and calls and digits are counted per trunk in a second Dictionary.
routes = {
    "0": "NATIONAL",
    "00": "INTL",
    "01": "LANDLINE",
    "07": "MOBILE",
    "0800": "FREEPHONE",
    "09": "PREMIUM",
    "999": "EMERGENCY",
    "112": "EMERGENCY",
}
counts = {}
digits = {}
for i in range(1, 301):
    pre = str(100 + (i * 7919) % 900)
    if i % 3 == 0:
        pre = "0" + pre
    if i % 5 == 0:
        pre = "00" + pre[:2]
    if pre not in routes:
        routes[pre] = "TRUNK" + str(i % 23)
s = 21
h = 0
for _ in range(120000):
    s = (s * 1103 + 12345) % 65536
    kind = s % 4
    if kind == 0:
        num = "0" + str(s * 13 + 1000)
    elif kind == 1:
        num = "00" + str(s % 997) + str(s)
    elif kind == 2:
        num = str(s)
    else:
        num = "07" + str(s * 7 + 100000)
    trunk = "DEFAULT"
    for k in range(len(num), 0, -1):
        pre = num[:k]
        if pre in routes:
            trunk = routes[pre]
            break
    if trunk in counts:
        counts[trunk] += 1
        digits[trunk] += len(num)
    else:
        counts[trunk] = 1
        digits[trunk] = len(num)
for trunk in counts:
    h = (h + (len(trunk) * 7 + ord(trunk[-1])) * counts[trunk] + digits[trunk] % 1009) % 1000003
h = (h * 31 + len(counts)) % 1000003
print(h)
