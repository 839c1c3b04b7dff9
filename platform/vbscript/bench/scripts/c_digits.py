# Digit strings a caller keys in, checked and shown by small helpers: digits only, a Luhn check digit, amounts as pounds and pence, durations as m:ss, numbers padded with zeros.
def is_digits(t):
    if len(t) == 0:
        return False
    for c in t:
        if c < "0" or c > "9":
            return False
    return True


def luhn_ok(t):
    total = 0
    dbl = False
    for i in range(len(t) - 1, -1, -1):
        d = ord(t[i]) - 48
        if dbl:
            d *= 2
            if d > 9:
                d -= 9
        total += d
        dbl = not dbl
    return total % 10 == 0


def pad_zeros(n, width):
    return ("0000000000" + str(n))[-width:]


def money(pence):
    return str(pence // 100) + "." + pad_zeros(pence % 100, 2)


def duration(secs):
    return str(secs // 60) + ":" + pad_zeros(secs % 60, 2)


s = 5
h = 0
valid = 0
for i in range(1, 50001):
    s = (s * 1103 + 12345) % 65536
    t = pad_zeros(s, 5) + pad_zeros((s * 7) % 1000, 3)
    if s % 11 == 0:
        t = t + "#"
    if is_digits(t):
        if luhn_ok(t):
            valid += 1
    shown = money(s * 3) + " " + duration(s % 5400)
    h = (h * 31 + len(t) + len(shown) + ord(shown[-1]) - 48 + valid) % 1000003
print(h)
