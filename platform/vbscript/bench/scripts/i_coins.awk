# Change for a payphone: the number of ways each charge in cents can be paid from the coin values, counted by plain recursion over the amount and the coin, and account numbers as digit strings reversed by a recursive function and checked for palindromes by recursion over Mid.
function ways(amount, k) {
  if (amount == 0) return 1
  if (amount < 0 || k > last_coin) return 0
  return ways(amount - coins[k], k) + ways(amount, k + 1)
}

function reverse(s) {
  if (length(s) <= 1) return s
  return reverse(substr(s, 2)) substr(s, 1, 1)
}

function is_palindrome(s, i, j) {
  if (i >= j) return 1
  if (substr(s, i, 1) != substr(s, j, 1)) return 0
  return is_palindrome(s, i + 1, j - 1)
}

BEGIN {
  last_coin = split("100 50 25 10 5 1", coins, " ")
  h = 0; total = 0
  for (charge = 5; charge <= 200; charge += 5) {
    w = ways(charge, 1)
    total += w
    h = (h * 31 + w % 10007) % 1000003
  }
  pals = 0; seed = 11
  for (i = 1; i <= 20000; i++) {
    seed = (seed * 1103 + 12345) % 65536
    acct = sprintf("%d", seed * 100 + i % 100)
    if (i % 3 == 0) acct = acct reverse(acct)
    rev = reverse(acct)
    if (is_palindrome(acct, 1, length(acct))) pals++
    h = (h * 31 + substr(rev, length(rev) - 4) + length(rev)) % 1000003
  }
  printf "%d %d %d\n", total, pals, h
}
