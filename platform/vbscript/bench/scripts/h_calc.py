# Charging rules written as arithmetic in text ("(mins + 5) / 6 * 6 * rate / 60 + conn"), worked out for many calls by a recursive descent parser: ParseExpr, ParseTerm and ParseFactor share a global position, read characters with Mid, skip blanks, and look the call's figures up by name.
src = ""
pos = 0
var_names = ["mins", "rate", "conn", "band"]
var_values = [0, 0, 0, 0]


def skip_blanks():
    global pos
    while pos < len(src):
        if src[pos] != " ":
            break
        pos += 1


def lookup(name):
    for i in range(len(var_names)):
        if var_names[i] == name:
            return var_values[i]
    return 0


def parse_expr():
    global pos
    v = parse_term()
    while True:
        skip_blanks()
        op = src[pos:pos + 1]
        if op == "+":
            pos += 1
            v = v + parse_term()
        elif op == "-":
            pos += 1
            v = v - parse_term()
        else:
            break
    return v


def parse_term():
    global pos
    v = parse_factor()
    while True:
        skip_blanks()
        op = src[pos:pos + 1]
        if op == "*":
            pos += 1
            v = v * parse_factor()
        elif op == "/":
            pos += 1
            d = parse_factor()
            v = 0 if d == 0 else v // d
        elif op == "%":
            pos += 1
            d = parse_factor()
            v = 0 if d == 0 else v % d
        else:
            break
    return v


def parse_factor():
    global pos
    skip_blanks()
    c = src[pos:pos + 1]
    if c == "(":
        pos += 1
        v = parse_expr()
        skip_blanks()
        pos += 1
    elif "0" <= c <= "9":
        v = 0
        while pos < len(src):
            c = src[pos]
            if c < "0" or c > "9":
                break
            v = v * 10 + int(c)
            pos += 1
    else:
        start = pos
        while pos < len(src):
            c = src[pos]
            if c < "a" or c > "z":
                break
            pos += 1
        v = lookup(src[start:pos])
    return v


def evaluate(text):
    global src, pos
    src = text
    pos = 0
    return parse_expr()


rules = ["12+3*(4-1)",
         "mins * rate + conn",
         "(mins + 5) / 6 * 6 * rate / 60 + conn",
         "mins * rate - mins / 10 * (rate / 4)",
         "((mins - 1) / 60 + 1) * 100 % 7 + rate * (3 + 4 * 2)",
         "band * 100 + (mins % 60) * (rate + band) / 3",
         "conn + (mins * (rate + 2 * band)) % 1000 / 10",
         "(rate - band) * (mins - conn % 10) / 2"]
seed = 3
h = 0
total = 0
for i in range(1, 3001):
    seed = (seed * 1103 + 12345) % 65536
    var_values[0] = seed % 120 + 11
    var_values[1] = (seed // 7) % 50 + 4
    var_values[2] = (seed // 11) % 100
    var_values[3] = i % 4
    for rule in rules:
        v = evaluate(rule)
        total += v
        h = (h * 31 + abs(v) % 100000) % 1000003
print(str(h) + " " + str(total))
