# Change for a payphone: the number of ways each charge in cents can be paid from the coin values, counted by plain recursion over the amount and the coin, and account numbers as digit strings reversed by a recursive function and checked for palindromes by recursion over Mid.
use strict;
use warnings;
no warnings 'recursion';

my @coins = (100, 50, 25, 10, 5, 1);
my $last_coin = $#coins;

sub ways {
  my ($amount, $k) = @_;
  return 1 if $amount == 0;
  return 0 if $amount < 0 || $k > $last_coin;
  return ways($amount - $coins[$k], $k) + ways($amount, $k + 1);
}

sub reverse_digits {
  my ($s) = @_;
  return $s if length($s) <= 1;
  return reverse_digits(substr($s, 1)) . substr($s, 0, 1);
}

sub is_palindrome {
  my ($s, $i, $j) = @_;
  return 1 if $i >= $j;
  return 0 if substr($s, $i, 1) ne substr($s, $j, 1);
  return is_palindrome($s, $i + 1, $j - 1);
}

my ($h, $total) = (0, 0);
for (my $charge = 5; $charge <= 200; $charge += 5) {
  my $w = ways($charge, 0);
  $total += $w;
  $h = ($h * 31 + $w % 10007) % 1000003;
}
my ($pals, $seed) = (0, 11);
for my $i (1 .. 20000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $acct = "" . ($seed * 100 + $i % 100);
  $acct = $acct . reverse_digits($acct) if $i % 3 == 0;
  my $rev = reverse_digits($acct);
  $pals++ if is_palindrome($acct, 0, length($acct) - 1);
  $h = ($h * 31 + substr($rev, -5) + length($rev)) % 1000003;
}
print "$total $pals $h\n";
