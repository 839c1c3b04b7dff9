# Callers of a queue sorted inside a function with locals: an insertion sort of parallel arrays of caller ids, waits and priorities, highest priority first and then longest wait, each move made in all three arrays; each batch's order is checked and hashed.
function sort_queue(n,    i, j, id, w, p, moved) {
  moved = 0
  for (i = 1; i < n; i++) {
    id = ids[i]; w = waits[i]; p = pris[i]
    j = i - 1
    while (j >= 0) {
      if (pris[j] > p) break
      if (pris[j] == p && waits[j] >= w) break
      ids[j + 1] = ids[j]; waits[j + 1] = waits[j]; pris[j + 1] = pris[j]
      j--
      moved++
    }
    ids[j + 1] = id; waits[j + 1] = w; pris[j + 1] = p
  }
  return moved
}

function in_order(n,    i) {
  for (i = 1; i < n; i++)
    if (pris[i - 1] < pris[i] || (pris[i - 1] == pris[i] && waits[i - 1] < waits[i]))
      return 0
  return 1
}

BEGIN {
  N = 60
  s = 3; h = 0; moves = 0; bad = 0
  for (batch = 1; batch <= 3000; batch++) {
    for (i = 0; i < N; i++) {
      s = (s * 1103 + 12345) % 65536
      ids[i] = batch * 100 + i
      waits[i] = s % 600
      pris[i] = int(s / 600) % 5
    }
    moves += sort_queue(N)
    if (!in_order(N)) bad++
    for (i = 0; i < N; i += 7)
      h = (h * 31 + ids[i] % 1000 + waits[i]) % 1000003
  }
  h = (h * 31 + moves % 1000003) % 1000003
  h = (h * 31 + bad) % 1000003
  printf "%d\n", h
}
