# Call times for reports and prompts: clock times made as "hh:mm:ss", read back with Split and CInt, checked against business hours and a lunch break, and call lengths shown as h:mm:ss or m:ss by small helper functions with locals, with \ and Mod and Right("0" & x, 2).
def two(x):
    return ("0" + str(x))[-2:]


def clock_time(secs):
    h = (secs // 3600) % 24
    m = (secs % 3600) // 60
    s = secs % 60
    return two(h) + ":" + two(m) + ":" + two(s)


def parse_time(t):
    parts = t.split(":")
    h = int(parts[0])
    m = int(parts[1])
    s = int(parts[2])
    return h * 3600 + m * 60 + s


def format_duration(secs):
    h = secs // 3600
    m = (secs % 3600) // 60
    s = secs % 60
    if h > 0:
        return str(h) + ":" + two(m) + ":" + two(s)
    return str(m) + ":" + two(s)


def is_business_hour(h, m):
    mins = h * 60 + m
    opens = 8 * 60 + 30
    shuts = 17 * 60 + 30
    if mins < opens or mins >= shuts:
        return False
    if h == 12 and m < 45:
        return False
    return True


def minutes_to_open(h, m):
    mins = h * 60 + m
    opens = 8 * 60 + 30
    if mins < opens:
        return opens - mins
    return 24 * 60 - mins + opens


seed = 11
h = 0
in_hours = 0
closed = 0
for i in range(1, 30001):
    seed = (seed * 1103 + 12345) % 65536
    start = (seed * 13 + i * 7) % 86400
    seed = (seed * 1103 + 12345) % 65536
    if seed % 10 == 0:
        length = seed // 4
    else:
        length = seed % 900
    t = clock_time(start)
    back = parse_time(t)
    fin = clock_time(back + length)
    parts = fin.split(":")
    if is_business_hour(int(parts[0]), int(parts[1])):
        in_hours += 1
        wait = 0
    else:
        closed += 1
        wait = minutes_to_open(int(parts[0]), int(parts[1]))
    shown = format_duration(length)
    h = (h * 31 + len(shown) * 101 + back % 97 + wait + parse_time(fin) % 13) % 1000003
print(str(h) + " " + str(in_hours) + " " + str(closed))
