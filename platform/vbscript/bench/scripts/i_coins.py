# Change for a payphone: the number of ways each charge in cents can be paid from the coin values, counted by plain recursion over the amount and the coin, and account numbers as digit strings reversed by a recursive function and checked for palindromes by recursion over Mid.
COINS = (100, 50, 25, 10, 5, 1)
LAST_COIN = len(COINS) - 1


def ways(amount, k):
    if amount == 0:
        return 1
    if amount < 0 or k > LAST_COIN:
        return 0
    return ways(amount - COINS[k], k) + ways(amount, k + 1)


def reverse(s):
    if len(s) <= 1:
        return s
    return reverse(s[1:]) + s[0]


def is_palindrome(s, i, j):
    if i >= j:
        return True
    if s[i] != s[j]:
        return False
    return is_palindrome(s, i + 1, j - 1)


h = 0
total = 0
for charge in range(5, 201, 5):
    w = ways(charge, 0)
    total += w
    h = (h * 31 + w % 10007) % 1000003
pals = 0
seed = 11
for i in range(1, 20001):
    seed = (seed * 1103 + 12345) % 65536
    acct = str(seed * 100 + i % 100)
    if i % 3 == 0:
        acct = acct + reverse(acct)
    rev = reverse(acct)
    if is_palindrome(acct, 0, len(acct) - 1):
        pals += 1
    h = (h * 31 + int(rev[-5:]) + len(rev)) % 1000003
print(total, pals, h)
