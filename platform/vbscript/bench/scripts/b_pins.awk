# Counts the key sequences a menu accepts, walking the digit tree by recursion: a key repeated is dropped, a neighbour key counts double, and the sum must fall right.
function walk(depth, prev, sum,    d, total) {
  if (depth == 0) {
    if (sum % 7 == 3)
      return 1
    else
      return 0
  } else {
    total = 0
    for (d = 0; d <= 9; d++) {
      if (d != prev) {
        if (d == prev + 1 || d == prev - 1)
          total += walk(depth - 1, d, sum + d * 2)
        else
          total += walk(depth - 1, d, sum + d)
      }
    }
    return total
  }
}

BEGIN {
  h = 0
  for (first = 1; first <= 9; first++) {
    count = walk(6, first, first)
    h = (h * 31 + count) % 1000003
  }
  printf "%d\n", h
}
