# Caller records sorted by a comb sort (gap shrinking by 1.3) inside a function with locals: parallel arrays of surnames and phone numbers as text put in order of surname, then number; the function hands back its count of swaps, and each batch's order is checked and hashed.
function comb_sort(names, nums, n,    gap, sorted, i, c, t, swaps) {
  gap = n
  swaps = 0
  sorted = 0
  while (!sorted) {
    gap = int(gap / 1.3)
    if (gap <= 1) {
      gap = 1
      sorted = 1
    }
    for (i = 0; i < n - gap; i++) {
      c = 0
      if (names[i] < names[i + gap]) c = -1
      else if (names[i] > names[i + gap]) c = 1
      if (c == 0) {
        if (nums[i + gap] < nums[i]) c = 1
      }
      if (c > 0) {
        t = names[i]; names[i] = names[i + gap]; names[i + gap] = t
        t = nums[i]; nums[i] = nums[i + gap]; nums[i + gap] = t
        swaps++
        sorted = 0
      }
    }
  }
  return swaps
}

BEGIN {
  split("Smith Jones Taylor Brown Williams Wilson Johnson Davies " \
    "Robinson Wright Thompson Evans Walker White Roberts Green Hall Wood " \
    "Jackson Clarke Patel Khan Lewis James Phillips Mason Mitchell Rose " \
    "Davis Rodriguez Cox Alexander Morgan Moore Martin Price King Lee " \
    "Baker Harris", surnames, " ")
  n = 1200
  seed = 1; bad = 0; h = 0
  for (batch = 1; batch <= 80; batch++) {
    for (i = 0; i < n; i++) {
      seed = (seed * 1229 + 7) % 65536
      names[i] = surnames[int(seed / 16) % 40 + 1]
      seed = (seed * 1229 + 7) % 65536
      nums[i] = "07" (100000 + seed)
    }
    swaps = comb_sort(names, nums, n)
    for (i = 1; i < n; i++) {
      if (names[i - 1] > names[i])
        bad++
      else if (names[i - 1] == names[i] && nums[i] < nums[i - 1])
        bad++
    }
    h = (h * 31 + swaps) % 1000003
    for (i = 0; i < n; i += 7)
      h = (h * 31 + length(names[i]) * 1000 + substr(nums[i], length(nums[i]) - 2) + 0) % 1000003
  }
  printf "%d %d\n", bad, h
}
