# A voice menu tree held in arrays (first child, next sibling, prompt length): its depth and the listening time over every path found by recursion, then the ways a caller can key a total from keys of limited value counted by a recursion memoised in an array.
function build_tree(seed,    i, p, s) {
  s = seed
  for (i = 0; i < NNODES; i++) {
    first_child[i] = -1; next_sib[i] = -1
  }
  prompt_len[0] = 3
  for (i = 1; i < NNODES; i++) {
    s = (s * 1103 + 12345) % 65536
    p = s % i
    next_sib[i] = first_child[p]
    first_child[p] = i
    prompt_len[i] = 2 + s % 7
  }
}

function depth(n,    c, d, best) {
  best = 0
  c = first_child[n]
  while (c >= 0) {
    d = depth(c)
    if (d > best) best = d
    c = next_sib[c]
  }
  return best + 1
}

function path_time(n, so_far,    c, total, here) {
  here = so_far + prompt_len[n]
  c = first_child[n]
  if (c < 0) return here
  total = 0
  while (c >= 0) {
    total = (total + path_time(c, here)) % 1000003
    c = next_sib[c]
  }
  return total
}

function ways(n, k,    key, r) {
  if (n == 0) return 1
  if (n < 0 || k == 0) return 0
  key = n * 16 + k
  if (key in memo) return memo[key]
  r = (ways(n, k - 1) + ways(n - k, k)) % 1000003
  memo[key] = r
  memo_count++
  return r
}

BEGIN {
  NNODES = 4000
  h = 0
  for (round = 1; round <= 80; round++) {
    build_tree(round * 7)
    h = (h * 31 + depth(0)) % 1000003
    h = (h * 31 + path_time(0, 0)) % 1000003
  }
  for (round = 1; round <= 800; round++) {
    split("", memo)
    memo_count = 0
    h = (h * 31 + ways(60 + round % 90, 3 + round % 9)) % 1000003
    h = (h * 31 + memo_count) % 1000003
  }
  printf "%d\n", h
}
