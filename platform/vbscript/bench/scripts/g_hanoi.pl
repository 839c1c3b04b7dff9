# Recursion at a switchboard: the moves of a Towers-of-Hanoi reshuffle counted by a recursive Sub through a ByRef counter, callers' numbers found in a sorted list by a recursive binary search, and call tokens checked by a recursive power modulo and a recursive GCD.
use strict;
use warnings;
no warnings 'recursion';

my $h = 0;

sub hanoi {
  my ($n, $src, $dst, $via, $moves) = @_;
  return if $n == 0;
  hanoi($n - 1, $src, $via, $dst, $moves);
  $$moves++;
  $h = ($h * 3 + $src * 4 + $dst) % 1000003;
  hanoi($n - 1, $via, $dst, $src, $moves);
}

sub find {
  my ($list, $lo, $hi, $key) = @_;
  return -1 if $lo > $hi;
  my $mid = int(($lo + $hi) / 2);
  if ($list->[$mid] == $key) { return $mid }
  elsif ($list->[$mid] < $key) { return find($list, $mid + 1, $hi, $key) }
  else { return find($list, $lo, $mid - 1, $key) }
}

sub pow_mod {
  my ($b, $e, $m) = @_;
  return 1 if $e == 0;
  my $half = pow_mod($b, int($e / 2), $m);
  $half = ($half * $half) % $m;
  $half = ($half * $b) % $m if $e % 2 == 1;
  return $half;
}

sub gcd {
  my ($a, $b) = @_;
  return $b == 0 ? $a : gcd($b, $a % $b);
}

my $total = 0;
for my $d (1 .. 18) {
  my $moves = 0;
  hanoi($d, 1, 3, 2, \$moves);
  $total += $moves;
}
my @nums = map { $_ * 37 + $_ % 5 } 0 .. 999;
my ($s, $hits) = (5, 0);
for (1 .. 90000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $pos = find(\@nums, 0, 999, $s % 37000);
  if ($pos >= 0) {
    $hits++;
    $h = ($h * 31 + $pos) % 1000003;
  }
}
for my $i (1 .. 45000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $tok = pow_mod(2 + $s % 1000, $s, 32749);
  $h = ($h * 31 + $tok + gcd($s + 1, $i * 6)) % 1000003;
}
$h = ($h * 31 + $total) % 1000003;
$h = ($h * 31 + $hits) % 1000003;
print "$h\n";
