# Caller queue ticks: each caller's priority, estimated wait and announced minutes come from small helper functions with locals, called from the loop.
def next_rand(s):
    return (s * 1103 + 12345) % 65536


def clamp(v, lo, hi):
    if v < lo:
        return lo
    elif v > hi:
        return hi
    else:
        return v


def priority(waited, tier):
    base = waited // 10
    if tier == 2:
        bonus = 50
    else:
        bonus = tier * 10
    return clamp(base + bonus, 0, 100)


def wait_estimate(position, agents, avg_sec):
    rounds = (position + agents - 1) // agents
    return clamp(rounds * avg_sec, 30, 1800)


def minutes(sec):
    m = (sec + 59) // 60
    if m > 10:
        m = 10
    return m


s = 1
h = 0
for tick in range(1, 600001):
    s = next_rand(s)
    tier = s % 3
    waited = (s // 4) % 900
    p = priority(waited, tier)
    e = wait_estimate(tick % 40 + 1, 1 + s % 7, 180)
    h = (h * 31 + p + minutes(e)) % 1000003
print(h)
