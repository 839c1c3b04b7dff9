// Change for a payphone: the number of ways each charge in cents can be paid from the coin values, counted by plain recursion over the amount and the coin, and account numbers as digit strings reversed by a recursive function and checked for palindromes by recursion over Mid.
"use strict";
const coins = [100, 50, 25, 10, 5, 1];
const lastCoin = coins.length - 1;

function ways(amount, k) {
  if (amount === 0) return 1;
  if (amount < 0 || k > lastCoin) return 0;
  return ways(amount - coins[k], k) + ways(amount, k + 1);
}

function reverse(s) {
  if (s.length <= 1) return s;
  return reverse(s.substring(1)) + s.charAt(0);
}

function isPalindrome(s, i, j) {
  if (i >= j) return true;
  if (s.charAt(i) !== s.charAt(j)) return false;
  return isPalindrome(s, i + 1, j - 1);
}

let h = 0, total = 0;
for (let charge = 5; charge <= 200; charge += 5) {
  const w = ways(charge, 0);
  total += w;
  h = (h * 31 + (w % 10007)) % 1000003;
}
let pals = 0, seed = 11;
for (let i = 1; i <= 20000; i++) {
  seed = (seed * 1103 + 12345) % 65536;
  let acct = String(seed * 100 + (i % 100));
  if (i % 3 === 0) acct = acct + reverse(acct);
  const rev = reverse(acct);
  if (isPalindrome(acct, 0, acct.length - 1)) pals++;
  h = (h * 31 + parseInt(rev.slice(-5), 10) + rev.length) % 1000003;
}
console.log(total + " " + pals + " " + h);
