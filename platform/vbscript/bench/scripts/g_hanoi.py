# Recursion at a switchboard: the moves of a Towers-of-Hanoi reshuffle counted by a recursive Sub through a ByRef counter, callers' numbers found in a sorted list by a recursive binary search, and call tokens checked by a recursive power modulo and a recursive GCD.
import sys

sys.setrecursionlimit(10000)
h = 0


def hanoi(n, src, dst, via, moves):
    global h
    if n == 0:
        return moves
    moves = hanoi(n - 1, src, via, dst, moves)
    moves += 1
    h = (h * 3 + src * 4 + dst) % 1000003
    return hanoi(n - 1, via, dst, src, moves)


def find(lst, lo, hi, key):
    if lo > hi:
        return -1
    mid = (lo + hi) // 2
    if lst[mid] == key:
        return mid
    elif lst[mid] < key:
        return find(lst, mid + 1, hi, key)
    else:
        return find(lst, lo, mid - 1, key)


def pow_mod(b, e, m):
    if e == 0:
        return 1
    half = pow_mod(b, e // 2, m)
    half = (half * half) % m
    if e % 2 == 1:
        half = (half * b) % m
    return half


def gcd(a, b):
    if b == 0:
        return a
    return gcd(b, a % b)


total = 0
for d in range(1, 19):
    total += hanoi(d, 1, 3, 2, 0)
nums = [i * 37 + i % 5 for i in range(1000)]
s = 5
hits = 0
for _ in range(90000):
    s = (s * 1103 + 12345) % 65536
    pos = find(nums, 0, 999, s % 37000)
    if pos >= 0:
        hits += 1
        h = (h * 31 + pos) % 1000003
for i in range(1, 45001):
    s = (s * 1103 + 12345) % 65536
    tok = pow_mod(2 + s % 1000, s, 32749)
    h = (h * 31 + tok + gcd(s + 1, i * 6)) % 1000003
h = (h * 31 + total) % 1000003
h = (h * 31 + hits) % 1000003
print(h)
