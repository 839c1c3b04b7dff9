# Calls counted per caller number (text keys), per extension (number keys) and per queue and hour in dictionaries of dictionaries; repeat callers found with Exists, quiet extensions removed, and the counts walked with For Each over Keys.
by_caller, by_ext, by_queue = {}, {}, {}
qnames = ["sales", "support", "billing", "retention", "callback"]
s, repeats = 5, 0
for i in range(1, 400001):
    s = (s * 1103 + 12345) % 65536
    caller = "0" + str(7700000 + (s // 8 + i) % 3000)
    if caller in by_caller:
        by_caller[caller] += 1
        repeats += 1
    else:
        by_caller[caller] = 1
    ext = 200 + (s + i) % 150
    by_ext[ext] = by_ext.get(ext, 0) + 1
    q = qnames[(s // 4) % 5]
    hr = (i // 10000) % 24
    if q not in by_queue:
        by_queue[q] = {}
    inner = by_queue[q]
    inner[hr] = inner.get(hr, 0) + 1
for k in list(by_ext.keys()):
    if by_ext[k] < 2660:
        del by_ext[k]
total = 0
for k in by_caller:
    total = (total + by_caller[k] * by_caller[k] + len(k)) % 4000003
for k in by_ext:
    total = (total + k * by_ext[k]) % 4000003
for q in by_queue:
    inner = by_queue[q]
    for k in inner:
        total = (total + len(q) * (k + 1) * inner[k]) % 4000003
print(total, len(by_caller), len(by_ext), repeats)
