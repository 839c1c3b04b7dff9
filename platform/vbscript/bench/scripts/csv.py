# A CSV field parser: customer rows with padded fields are split, trimmed and
# normalised (names as "LAST, First", cities in lower case, amounts in cents),
# then joined again as pipe-separated lines.
def parse_row(line):
    f = line.split(",")
    for i in range(len(f)):
        f[i] = f[i].strip(" ")
    name = f[1]
    sp = name.find(" ")
    first = name[:sp]
    last = name[sp + 1:]
    first = first[:1].upper() + first[1:].lower()
    last = last.replace("'", "").upper()
    f[1] = last + ", " + first
    f[2] = f[2].lower()
    f[3] = f[3].replace(".", "")
    if len(f[4]) == 0:
        f[4] = "N"
    return "|".join(f)


def main():
    firsts = "anna,BOB,carla,Dev,eric,fay,gus,hana".split(",")
    lasts = "smith,o'neil,jones,van dyke,li,garcia".split(",")
    cities = "Leeds,YORK,Bath,hull,Ely".split(",")
    rows = [None] * 200
    seed = 3
    for i in range(200):
        seed = (seed * 73 + 41) % 10007
        rows[i] = (" " + str(1000 + i) + " , " + firsts[seed % 8] + " " + lasts[seed % 6] + ",  " +
                   cities[seed % 5] + " ," + str(seed % 500) + "." + ("0" + str(seed % 100))[-2:] + ", " +
                   "Y N"[seed % 3:seed % 3 + 1])
    check = 0
    for p in range(300):
        for i in range(200):
            s = parse_row(rows[i])
            check = (check * 7 + len(s) + (s.find("|") + 1) + (s.find(", ") + 1)) % 1000003
    print(parse_row(rows[7]) + " " + str(check))


main()
