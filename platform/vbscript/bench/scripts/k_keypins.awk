# PINs a caller can key by moving to a neighbouring key each time: a recursive function builds each PIN's text digit by digit from a keypad adjacency table and counts and hashes the complete ones; then account tokens checked by a recursive modular power.
function extend(pin, last, left,    nb, k, d) {
  if (left == 0) {
    count++
    h = (h * 31 + substr(pin, length(pin) - 3)) % 1000003
    return
  }
  nb = neighbours[last]
  for (k = 1; k <= length(nb); k++) {
    d = substr(nb, k, 1)
    extend(pin d, d + 0, left - 1)
  }
}

function powmod(b, e, m,    t) {
  if (e == 0)
    return 1
  else if (e % 2 == 0) {
    t = powmod(b, int(e / 2), m)
    return (t * t) % m
  } else
    return (b * powmod(b, e - 1, m)) % m
}

BEGIN {
  split("8 24 135 26 157 2468 359 48 5790 68", nbs, " ")
  for (i = 0; i <= 9; i++) neighbours[i] = nbs[i + 1] ""
  total = 0
  for (len = 4; len <= 10; len++) {
    for (first = 0; first <= 9; first++) {
      count = 0; h = 0
      extend(first "", first, len - 1)
      total = (total * 7 + count * 13 + h) % 1000003
    }
  }
  th = 0
  for (acct = 1; acct <= 60000; acct++) {
    tok = powmod(acct % 30011, 1000 + acct % 977, 30011)
    th = (th * 17 + tok) % 1000003
  }
  printf "%d %d\n", total, th
}
