# Phone numbers keyed in many ways brought to national form by small helper functions: punctuation stripped, an international prefix turned into the trunk zero (its kind handed back as a second result), a weighted check digit added, grouped for display, and Min/Max/Clamp scoring each one.
def min_of(a, b):
    return a if a < b else b


def max_of(a, b):
    return a if a > b else b


def clamp(v, lo, hi):
    return max_of(lo, min_of(v, hi))


def padded(n, width):
    return ("0000000000" + str(n))[-width:]


def strip_punct(raw):
    out = ""
    for i, c in enumerate(raw):
        if "0" <= c <= "9":
            out += c
        elif c == "+" and i == 0:
            out = "+"
    return out


def normalise(raw):
    d = strip_punct(raw)
    if d.startswith("+"):
        d = "00" + d[1:]
    if d.startswith("0044"):
        d = "0" + d[4:]
    if d.startswith("00"):
        kind = 1
    elif d.startswith("0") and 10 <= len(d) <= 11:
        kind = 0
    else:
        kind = 2
    return d, kind


def check_digit(digits):
    total = 0
    w = 2
    for i in range(len(digits) - 1, -1, -1):
        total += (ord(digits[i]) - 48) * w
        w += 1
        if w > 7:
            w = 2
    r = 11 - total % 11
    if r == 11:
        return "0"
    elif r == 10:
        return "X"
    else:
        return str(r)


def grouped(d):
    if d.startswith("02"):
        return d[:3] + " " + d[3:7] + " " + d[7:]
    else:
        return d[:5] + " " + d[5:]


s = 11
h = 0
counts = [0, 0, 0]
for i in range(1, 40001):
    s = (s * 1103 + 12345) % 65536
    area = str(1100 + s % 8800)
    line = padded((s * 17) % 1000000, 6)
    m = s % 6
    if m == 0:
        raw = "+44 " + area + " " + line
    elif m == 1:
        raw = "0044-" + area + "-" + line
    elif m == 2:
        raw = "(0" + area + ") " + line[:3] + " " + line[3:]
    elif m == 3:
        raw = "0" + area + "." + line
    elif m == 4:
        raw = "+33 1 " + line
    else:
        raw = area + line
    nat, kind = normalise(raw)
    counts[kind] += 1
    if kind == 0:
        shown = grouped(nat) + "-" + check_digit(nat)
        score = clamp(len(shown) * 3 - s % 17, 10, 40)
    else:
        shown = nat
        score = clamp(len(nat), 0, 12)
    h = (h * 31 + score + len(shown) + ord(shown[-1])) % 1000003
h = (h * 31 + counts[0] * 7 + counts[1] * 3 + counts[2]) % 1000003
print(h)
