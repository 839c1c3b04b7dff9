# A dialling plan checked by recursion: each dialled string is matched against patterns such as "0[1-9]XXXXXXXX", "*7X#" and "9[0-8]." by a recursive Match(pattern, pi, number, ni) that backtracks over "." (one or more of anything), with X any digit, Z any of 1-9, N any of 2-9 and [..] a class of digits and ranges; the first rule matching each number routes it, and every rule's matches are counted.
plan = ["112", "999", "0[1-9]XXXXXXXX", "00Z.", "*7X#", "*[2-69]X#", "*X*XX#", "[1-4]XXX",
        "9[0-8].", "0800.", "N.5", "Z.[05]#", "[5-8]X.X", "X."]
hits = [0] * len(plan)
digits = "0123456789"


def in_class(cls, d):
    k = 1
    while k <= len(cls):
        c = cls[k - 1]
        if k + 2 <= len(cls) and cls[k] == "-":
            if c <= d <= cls[k + 1]:
                return True
            k += 3
        else:
            if d == c:
                return True
            k += 1
    return False


def match(pattern, pi, number, ni):
    if pi > len(pattern):
        return ni > len(number)
    c = pattern[pi - 1]
    if c == ".":
        for k in range(ni + 1, len(number) + 2):
            if match(pattern, pi + 1, number, k):
                return True
        return False
    if ni > len(number):
        return False
    d = number[ni - 1]
    if c == "[":
        q = pattern.find("]", pi - 1) + 1
        if in_class(pattern[pi:q - 1], d):
            return match(pattern, q + 1, number, ni + 1)
    elif c == "X":
        if "0" <= d <= "9":
            return match(pattern, pi + 1, number, ni + 1)
    elif c == "Z":
        if "1" <= d <= "9":
            return match(pattern, pi + 1, number, ni + 1)
    elif c == "N":
        if "2" <= d <= "9":
            return match(pattern, pi + 1, number, ni + 1)
    elif c == d:
        return match(pattern, pi + 1, number, ni + 1)
    return False


seed = 3


def next_random(n):
    global seed
    seed = (seed * 1103 + 12345) % 65536
    return (seed // 16) % n


def random_digits(n):
    s = ""
    for _ in range(n):
        s += digits[next_random(10)]
    return s


def make_number():
    kind = next_random(8)
    if kind == 0:
        return "0" + random_digits(10)
    if kind == 1:
        return "*" + random_digits(2) + "#"
    if kind == 2:
        return "9" + random_digits(next_random(7) + 4)
    if kind == 3:
        return random_digits(4)
    if kind == 4:
        return "00" + random_digits(next_random(6) + 7)
    if kind == 5:
        return random_digits(next_random(9) + 3) + "#"
    if kind == 6:
        return "*" + random_digits(1) + "*" + random_digits(2) + "#"
    return random_digits(next_random(12) + 1)


def main():
    h, unrouted = 0, 0
    for _ in range(20000):
        number = make_number()
        first = -1
        for j in range(len(plan)):
            if match(plan[j], 1, number, 1):
                hits[j] += 1
                if first < 0:
                    first = j
        if first < 0:
            unrouted += 1
        h = (h * 31 + first + 2 + len(number)) % 1000003
    for j in range(len(plan)):
        h = (h * 31 + hits[j]) % 1000003
    print(unrouted, h)


main()
