-- Change for a payphone: the number of ways each charge in cents can be paid from the coin values, counted by plain recursion over the amount and the coin, and account numbers as digit strings reversed by a recursive function and checked for palindromes by recursion over Mid.
local coins = { 100, 50, 25, 10, 5, 1 }
local lastCoin = #coins

local function ways(amount, k)
  if amount == 0 then
    return 1
  elseif amount < 0 or k > lastCoin then
    return 0
  end
  return ways(amount - coins[k], k) + ways(amount, k + 1)
end

local function reverse(s)
  if #s <= 1 then return s end
  return reverse(s:sub(2)) .. s:sub(1, 1)
end

local function isPalindrome(s, i, j)
  if i >= j then
    return true
  elseif s:sub(i, i) ~= s:sub(j, j) then
    return false
  end
  return isPalindrome(s, i + 1, j - 1)
end

local h, total = 0, 0
for charge = 5, 200, 5 do
  local w = ways(charge, 1)
  total = total + w
  h = (h * 31 + w % 10007) % 1000003
end
local pals, seed = 0, 11
for i = 1, 20000 do
  seed = (seed * 1103 + 12345) % 65536
  local acct = tostring(seed * 100 + i % 100)
  if i % 3 == 0 then acct = acct .. reverse(acct) end
  local rev = reverse(acct)
  if isPalindrome(acct, 1, #acct) then pals = pals + 1 end
  h = (h * 31 + tonumber(rev:sub(-5)) + #rev) % 1000003
end
print(total .. " " .. pals .. " " .. h)
