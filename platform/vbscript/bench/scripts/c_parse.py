# Keyed-in sums of digits with + - * and brackets, made up by a recursive generator, then parsed by recursive descent and worked out modulo 10007.
src = ""
pos = 0
seed = 1


def rand(n):
    global seed
    seed = (seed * 1103 + 12345) % 65536
    return (seed // 16) % n


def gen(depth):
    k = rand(10)
    if depth == 0 or k < 2:
        return str(rand(1000))
    elif k < 3:
        return "(" + gen(depth - 1) + ")"
    else:
        a = gen(depth - 1)
        op = "+-*"[rand(3)]
        b = gen(depth - 1)
        return a + op + b


def parse_expr():
    global pos
    v = parse_term()
    while pos < len(src):
        c = src[pos]
        if c == "+":
            pos += 1
            v = (v + parse_term()) % 10007
        elif c == "-":
            pos += 1
            v = (v - parse_term() + 10007) % 10007
        else:
            break
    return v


def parse_term():
    global pos
    v = parse_factor()
    while pos < len(src):
        if src[pos] != "*":
            break
        pos += 1
        v = (v * parse_factor()) % 10007
    return v


def parse_factor():
    global pos
    if src[pos] == "(":
        pos += 1
        v = parse_expr()
        pos += 1
    else:
        v = 0
        while pos < len(src):
            c = src[pos]
            if c < "0" or c > "9":
                break
            v = v * 10 + ord(c) - 48
            pos += 1
    return v


exprs = [gen(8) for _ in range(300)]
h = 0
for rnd in range(1, 21):
    for e in exprs:
        src = e
        pos = 0
        h = (h * 31 + parse_expr() + rnd) % 1000003
print(h)
