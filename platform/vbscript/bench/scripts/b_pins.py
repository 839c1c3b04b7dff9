# Counts the key sequences a menu accepts, walking the digit tree by recursion: a key repeated is dropped, a neighbour key counts double, and the sum must fall right.
def walk(depth, prev, sum_):
    if depth == 0:
        if sum_ % 7 == 3:
            return 1
        else:
            return 0
    else:
        total = 0
        for d in range(10):
            if d != prev:
                if d == prev + 1 or d == prev - 1:
                    total += walk(depth - 1, d, sum_ + d * 2)
                else:
                    total += walk(depth - 1, d, sum_ + d)
        return total


h = 0
for first in range(1, 10):
    count = walk(6, first, first)
    h = (h * 31 + count) % 1000003
print(h)
