# Free seats of a contact centre floor grouped into teams: a recursive flood over a grid of busy and free seats finds each group of neighbouring free seats, its size and its leftmost column, floor after floor.
function flood(x, y,   n) {
  if (seat[x, y] != 0) return 0
  seat[x, y] = 2
  if (x < min_x) min_x = x
  n = 1 + flood(x + 1, y) + flood(x - 1, y)
  n = n + flood(x, y + 1) + flood(x, y - 1)
  return n
}
function floor_of(seed,   x, y, s, groups, largest, size, h) {
  s = seed
  for (x = 0; x <= W + 1; x++) {
    for (y = 0; y <= H + 1; y++) {
      if (x == 0 || y == 0 || x == W + 1 || y == H + 1) {
        seat[x, y] = 1
      } else {
        s = (s * 1103 + 12345) % 65536
        seat[x, y] = int(s / 8) % 100 < 42 ? 1 : 0
      }
    }
  }
  groups = 0; largest = 0; h = 0
  for (y = 1; y <= H; y++) {
    for (x = 1; x <= W; x++) {
      if (seat[x, y] == 0) {
        min_x = x
        size = flood(x, y)
        groups++
        if (size > largest) largest = size
        h = (h * 31 + size * 37 + min_x) % 1000003
      }
    }
  }
  return (h + groups * 101 + largest) % 1000003
}
BEGIN {
  W = 30; H = 20
  total = 0
  for (f = 1; f <= 600; f++) total = (total * 7 + floor_of(f)) % 1000003
  print total
}
