# Caller records sorted by a comb sort (gap shrinking by 1.3) inside a function with locals: parallel arrays of surnames and phone numbers as text put in order of surname, then number; the function hands back its count of swaps, and each batch's order is checked and hashed.
use strict;
use warnings;

sub comb_sort {
  my ($names, $nums, $n) = @_;
  my $gap = $n;
  my $swaps = 0;
  my $sorted = 0;
  while (!$sorted) {
    $gap = int($gap / 1.3);
    if ($gap <= 1) {
      $gap = 1;
      $sorted = 1;
    }
    for my $i (0 .. $n - 1 - $gap) {
      my $c = $names->[$i] cmp $names->[$i + $gap];
      if ($c == 0) {
        $c = 1 if $nums->[$i + $gap] lt $nums->[$i];
      }
      if ($c > 0) {
        @$names[$i, $i + $gap] = @$names[$i + $gap, $i];
        @$nums[$i, $i + $gap] = @$nums[$i + $gap, $i];
        $swaps++;
        $sorted = 0;
      }
    }
  }
  return $swaps;
}

my @surnames = qw(Smith Jones Taylor Brown Williams Wilson Johnson Davies
  Robinson Wright Thompson Evans Walker White Roberts Green Hall Wood
  Jackson Clarke Patel Khan Lewis James Phillips Mason Mitchell Rose
  Davis Rodriguez Cox Alexander Morgan Moore Martin Price King Lee
  Baker Harris);
my $n = 1200;
my (@names, @nums);
my ($seed, $bad, $h) = (1, 0, 0);
for my $batch (1 .. 80) {
  for my $i (0 .. $n - 1) {
    $seed = ($seed * 1229 + 7) % 65536;
    $names[$i] = $surnames[int($seed / 16) % 40];
    $seed = ($seed * 1229 + 7) % 65536;
    $nums[$i] = "07" . (100000 + $seed);
  }
  my $swaps = comb_sort(\@names, \@nums, $n);
  for my $i (1 .. $n - 1) {
    if ($names[$i - 1] gt $names[$i]) {
      $bad++;
    } elsif ($names[$i - 1] eq $names[$i] && $nums[$i] lt $nums[$i - 1]) {
      $bad++;
    }
  }
  $h = ($h * 31 + $swaps) % 1000003;
  for (my $i = 0; $i < $n; $i += 7) {
    $h = ($h * 31 + length($names[$i]) * 1000 + substr($nums[$i], -3)) % 1000003;
  }
}
print "$bad $h\n";
