# PINs a caller can key by moving to a neighbouring key each time: a recursive function builds each PIN's text digit by digit from a keypad adjacency table and counts and hashes the complete ones; then account tokens checked by a recursive modular power.
import sys
sys.setrecursionlimit(10000)

neighbours = ["8", "24", "135", "26", "157", "2468", "359", "48", "5790", "68"]
count = 0
h = 0


def extend(pin, last, left):
    global count, h
    if left == 0:
        count += 1
        h = (h * 31 + int(pin[-4:])) % 1000003
        return
    for d in neighbours[last]:
        extend(pin + d, int(d), left - 1)


def powmod(b, e, m):
    if e == 0:
        return 1
    elif e % 2 == 0:
        t = powmod(b, e // 2, m)
        return (t * t) % m
    else:
        return (b * powmod(b, e - 1, m)) % m


total = 0
for length in range(4, 11):
    for first in range(10):
        count = 0; h = 0
        extend(str(first), first, length - 1)
        total = (total * 7 + count * 13 + h) % 1000003
th = 0
for acct in range(1, 60001):
    tok = powmod(acct % 30011, 1000 + acct % 977, 30011)
    th = (th * 17 + tok) % 1000003
print(total, th)
