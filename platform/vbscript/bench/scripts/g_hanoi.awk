# Recursion at a switchboard: the moves of a Towers-of-Hanoi reshuffle counted by a recursive Sub through a ByRef counter, callers' numbers found in a sorted list by a recursive binary search, and call tokens checked by a recursive power modulo and a recursive GCD.
function hanoi(n, src, dst, via) {
  if (n == 0) return
  hanoi(n - 1, src, via, dst)
  moves++
  h = (h * 3 + src * 4 + dst) % 1000003
  hanoi(n - 1, via, dst, src)
}

function find(lo, hi, key,    mid) {
  if (lo > hi) return -1
  mid = int((lo + hi) / 2)
  if (nums[mid] == key) return mid
  else if (nums[mid] < key) return find(mid + 1, hi, key)
  else return find(lo, mid - 1, key)
}

function pow_mod(b, e, m,    half) {
  if (e == 0) return 1
  half = pow_mod(b, int(e / 2), m)
  half = (half * half) % m
  if (e % 2 == 1) half = (half * b) % m
  return half
}

function gcd(a, b) {
  if (b == 0) return a
  return gcd(b, a % b)
}

BEGIN {
  h = 0; total = 0
  for (d = 1; d <= 18; d++) {
    moves = 0
    hanoi(d, 1, 3, 2)
    total += moves
  }
  for (i = 0; i < 1000; i++) nums[i] = i * 37 + i % 5
  s = 5; hits = 0
  for (i = 1; i <= 90000; i++) {
    s = (s * 1103 + 12345) % 65536
    pos = find(0, 999, s % 37000)
    if (pos >= 0) {
      hits++
      h = (h * 31 + pos) % 1000003
    }
  }
  for (i = 1; i <= 45000; i++) {
    s = (s * 1103 + 12345) % 65536
    tok = pow_mod(2 + s % 1000, s, 32749)
    h = (h * 31 + tok + gcd(s + 1, i * 6)) % 1000003
  }
  h = (h * 31 + total) % 1000003
  h = (h * 31 + hits) % 1000003
  printf "%d\n", h
}
