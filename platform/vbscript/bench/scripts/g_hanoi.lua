-- Recursion at a switchboard: the moves of a Towers-of-Hanoi reshuffle counted by a recursive Sub through a ByRef counter, callers' numbers found in a sorted list by a recursive binary search, and call tokens checked by a recursive power modulo and a recursive GCD.
local nums = {}
local h = 0

local function hanoi(n, src, dst, via, moves)
  if n == 0 then return moves end
  moves = hanoi(n - 1, src, via, dst, moves)
  moves = moves + 1
  h = (h * 3 + src * 4 + dst) % 1000003
  return hanoi(n - 1, via, dst, src, moves)
end

local function find(list, lo, hi, key)
  if lo > hi then return -1 end
  local mid = (lo + hi) // 2
  if list[mid] == key then
    return mid
  elseif list[mid] < key then
    return find(list, mid + 1, hi, key)
  else
    return find(list, lo, mid - 1, key)
  end
end

local function powMod(b, e, m)
  if e == 0 then return 1 end
  local half = powMod(b, e // 2, m)
  half = (half * half) % m
  if e % 2 == 1 then half = (half * b) % m end
  return half
end

local function gcd(a, b)
  if b == 0 then return a end
  return gcd(b, a % b)
end

local total = 0
for d = 1, 18 do
  total = total + hanoi(d, 1, 3, 2, 0)
end
for i = 0, 999 do
  nums[i] = i * 37 + i % 5
end
local s, hits = 5, 0
for _ = 1, 90000 do
  s = (s * 1103 + 12345) % 65536
  local pos = find(nums, 0, 999, s % 37000)
  if pos >= 0 then
    hits = hits + 1
    h = (h * 31 + pos) % 1000003
  end
end
for i = 1, 45000 do
  s = (s * 1103 + 12345) % 65536
  local tok = powMod(2 + s % 1000, s, 32749)
  h = (h * 31 + tok + gcd(s + 1, i * 6)) % 1000003
end
h = (h * 31 + total) % 1000003
h = (h * 31 + hits) % 1000003
print(h)
