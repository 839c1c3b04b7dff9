# Caller queue ticks: each caller's priority, estimated wait and announced minutes come from small helper functions with locals, called from the loop.
function next_rand(s) {
  return (s * 1103 + 12345) % 65536
}

function clamp(v, lo, hi) {
  if (v < lo)
    return lo
  else if (v > hi)
    return hi
  else
    return v
}

function priority(waited, tier,    base, bonus) {
  base = int(waited / 10)
  if (tier == 2)
    bonus = 50
  else
    bonus = tier * 10
  return clamp(base + bonus, 0, 100)
}

function wait_estimate(position, agents, avg_sec,    rounds) {
  rounds = int((position + agents - 1) / agents)
  return clamp(rounds * avg_sec, 30, 1800)
}

function minutes(sec,    m) {
  m = int((sec + 59) / 60)
  if (m > 10) m = 10
  return m
}

BEGIN {
  s = 1; h = 0
  for (tick = 1; tick <= 600000; tick++) {
    s = next_rand(s)
    tier = s % 3
    waited = int(s / 4) % 900
    p = priority(waited, tier)
    e = wait_estimate(tick % 40 + 1, 1 + s % 7, 180)
    h = (h * 31 + p + minutes(e)) % 1000003
  }
  printf "%d\n", h
}
