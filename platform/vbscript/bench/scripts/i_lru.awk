# A cache of caller look-ups: each incoming number (text) is looked up in a Dictionary of cached entries holding its slot, a hit refreshes the slot's stamp in a recency array, a miss works out the caller's profile digit by digit and, when the cache is full, evicts the least recently used slot found by scanning the stamps (Remove, then Add); hits, misses and the profiles are counted and hashed.
function profile(number,    k, t) {
  t = 0
  for (k = 1; k <= length(number); k++)
    t = (t * 7 + index("0123456789", substr(number, k, 1)) - 1) % 9973
  return t
}

function oldest_slot(    k, best) {
  best = 0
  for (k = 1; k < SLOTS; k++)
    if (stamp[k] < stamp[best]) best = k
  return best
}

BEGIN {
  SLOTS = 48; CALLERS = 600
  for (i = 0; i < SLOTS; i++) stamp[i] = 0
  for (i = 0; i < CALLERS; i++) numbers[i] = "0161" (4000000 + i * 3571)
  count = 0
  seed = 21; hits = 0; misses = 0; h = 0
  for (tick = 1; tick <= 300000; tick++) {
    seed = (seed * 1103 + 12345) % 65536
    if (seed % 8 < 5) pick = int(seed / 8) % 40
    else pick = int(seed / 8) % CALLERS
    key = numbers[pick]
    if (key in cache) {
      hits++
      slot = cache[key]
    } else {
      misses++
      if (count < SLOTS) {
        slot = count++
      } else {
        slot = oldest_slot()
        delete cache[slot_key[slot]]
      }
      cache[key] = slot
      slot_key[slot] = key
      slot_value[slot] = profile(key)
    }
    stamp[slot] = tick
    h = (h * 31 + slot_value[slot]) % 1000003
  }
  printf "%d %d %d %d\n", hits, misses, count, h
}
