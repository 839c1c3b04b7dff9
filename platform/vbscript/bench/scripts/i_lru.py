# A cache of caller look-ups: each incoming number (text) is looked up in a Dictionary of cached entries holding its slot, a hit refreshes the slot's stamp in a recency array, a miss works out the caller's profile digit by digit and, when the cache is full, evicts the least recently used slot found by scanning the stamps (Remove, then Add); hits, misses and the profiles are counted and hashed.
SLOTS = 48
CALLERS = 600
slot_key = [""] * SLOTS
slot_value = [0] * SLOTS
stamp = [0] * SLOTS


def profile(number):
    t = 0
    for ch in number:
        t = (t * 7 + ord(ch) - 48) % 9973
    return t


def oldest_slot():
    best = 0
    for k in range(1, SLOTS):
        if stamp[k] < stamp[best]:
            best = k
    return best


cache = {}
numbers = ["0161" + str(4000000 + i * 3571) for i in range(CALLERS)]
seed = 21
hits = misses = h = 0
for tick in range(1, 300001):
    seed = (seed * 1103 + 12345) % 65536
    if seed % 8 < 5:
        pick = (seed // 8) % 40
    else:
        pick = (seed // 8) % CALLERS
    key = numbers[pick]
    if key in cache:
        hits += 1
        slot = cache[key]
    else:
        misses += 1
        if len(cache) < SLOTS:
            slot = len(cache)
        else:
            slot = oldest_slot()
            del cache[slot_key[slot]]
        cache[key] = slot
        slot_key[slot] = key
        slot_value[slot] = profile(key)
    stamp[slot] = tick
    h = (h * 31 + slot_value[slot]) % 1000003
print(hits, misses, len(cache), h)
