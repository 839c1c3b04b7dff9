# Number validation helpers over generated dialled numbers: NormalizeNumber strips spaces, dashes and brackets and turns a leading + into 00, IsValidExtension checks a short internal number, LuhnDigit works out a check digit and ZeroPad pads with zeros; each has a few locals and is called for every number.
def normalize_number(raw):
    out = ""
    start = 0
    if raw[:1] == "+":
        out = "00"
        start = 1
    for c in raw[start:]:
        if c != " " and c != "-" and c != "(" and c != ")":
            out += c
    return out


def is_valid_extension(num):
    ok = 3 <= len(num) <= 5
    if ok:
        ok = num[0] != "0"
    i = 0
    while ok and i < len(num):
        c = num[i]
        ok = "0" <= c <= "9"
        i += 1
    return ok


def luhn_digit(digits):
    total = 0
    dbl = True
    for i in range(len(digits) - 1, -1, -1):
        d = ord(digits[i]) - 48
        if dbl:
            d *= 2
            if d > 9:
                d -= 9
        total += d
        dbl = not dbl
    return (10 - total % 10) % 10


def zero_pad(n, width):
    s = str(n)
    while len(s) < width:
        s = "0" + s
    return s


def make_raw(kind, a, b):
    if kind == 0:
        return "+44 " + zero_pad(a % 1000, 3) + " " + zero_pad(b, 4) + "-" + zero_pad(a % 997, 3)
    elif kind == 1:
        return "(0161) " + zero_pad(a % 1000, 3) + "-" + zero_pad(b, 4)
    elif kind == 2:
        return str(a % 30000 // 5)
    else:
        return zero_pad(b % 100, 2) + chr(65 + a % 26) + zero_pad(a % 10, 1)


seed = 5
h = 0
exts = 0
total = 0
for i in range(1, 30001):
    seed = (seed * 1103 + 12345) % 65536
    kind = (seed // 8) % 4
    raw = make_raw(kind, seed, i % 10000)
    num = normalize_number(raw)
    if is_valid_extension(num):
        exts += 1
        total += int(num)
        chk = 0
    else:
        chk = luhn_digit(num)
    h = (h * 31 + len(num) * 10 + chk) % 1000003
print("%d %d %d" % (h, exts, total))
