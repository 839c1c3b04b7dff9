# A voice menu tree held in arrays (first child, next sibling, prompt length): its depth and the listening time over every path found by recursion, then the ways a caller can key a total from keys of limited value counted by a recursion memoised in a dict.
import sys

sys.setrecursionlimit(10000)
NNODES = 4000
first_child = [-1] * NNODES
next_sib = [-1] * NNODES
prompt_len = [0] * NNODES
memo = {}


def build_tree(seed):
    s = seed
    for i in range(NNODES):
        first_child[i] = -1
        next_sib[i] = -1
    prompt_len[0] = 3
    for i in range(1, NNODES):
        s = (s * 1103 + 12345) % 65536
        p = s % i
        next_sib[i] = first_child[p]
        first_child[p] = i
        prompt_len[i] = 2 + s % 7


def depth(n):
    best = 0
    c = first_child[n]
    while c >= 0:
        d = depth(c)
        if d > best:
            best = d
        c = next_sib[c]
    return best + 1


def path_time(n, so_far):
    here = so_far + prompt_len[n]
    c = first_child[n]
    if c < 0:
        return here
    total = 0
    while c >= 0:
        total = (total + path_time(c, here)) % 1000003
        c = next_sib[c]
    return total


def ways(n, k):
    if n == 0:
        return 1
    elif n < 0 or k == 0:
        return 0
    key = n * 16 + k
    r = memo.get(key)
    if r is None:
        r = (ways(n, k - 1) + ways(n - k, k)) % 1000003
        memo[key] = r
    return r


h = 0
for rnd in range(1, 81):
    build_tree(rnd * 7)
    h = (h * 31 + depth(0)) % 1000003
    h = (h * 31 + path_time(0, 0)) % 1000003
for rnd in range(1, 801):
    memo = {}
    h = (h * 31 + ways(60 + rnd % 90, 3 + rnd % 9)) % 1000003
    h = (h * 31 + len(memo)) % 1000003
print(h)
