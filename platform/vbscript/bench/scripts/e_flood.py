# Free seats of a contact centre floor grouped into teams: a recursive flood over a grid of busy and free seats finds each group of neighbouring free seats, its size and its leftmost column, floor after floor.
W, H = 30, 20
seat = [[0] * (H + 2) for _ in range(W + 2)]
min_x = 0


def flood(x, y):
    global min_x
    if seat[x][y] != 0:
        return 0
    seat[x][y] = 2
    if x < min_x:
        min_x = x
    n = 1 + flood(x + 1, y) + flood(x - 1, y)
    n = n + flood(x, y + 1) + flood(x, y - 1)
    return n


def floor(seed):
    global min_x
    s = seed
    for x in range(W + 2):
        for y in range(H + 2):
            if x == 0 or y == 0 or x == W + 1 or y == H + 1:
                seat[x][y] = 1
            else:
                s = (s * 1103 + 12345) % 65536
                seat[x][y] = 1 if (s // 8) % 100 < 42 else 0
    groups = largest = h = 0
    for y in range(1, H + 1):
        for x in range(1, W + 1):
            if seat[x][y] == 0:
                min_x = x
                size = flood(x, y)
                groups += 1
                if size > largest:
                    largest = size
                h = (h * 31 + size * 37 + min_x) % 1000003
    return (h + groups * 101 + largest) % 1000003


total = 0
for f in range(1, 601):
    total = (total * 7 + floor(f)) % 1000003
print(total)
