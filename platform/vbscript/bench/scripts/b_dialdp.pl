# Matches misdialled numbers to a directory by edit distance over digits, filling a 2-D table per pair; directory digits are kept in a 2-D array too.
use strict;
use warnings;

my (@dir_num, @dir_len, @dialled, @d);

sub distance {
  my ($k, $n) = @_;
  my $m = $dir_len[$k];
  my $row = $dir_num[$k];
  $d[$_][0] = $_ for 0 .. $n;
  $d[0][$_] = $_ for 0 .. $m;
  for my $i (1 .. $n) {
    for my $j (1 .. $m) {
      my $cost = $dialled[$i - 1] == $row->[$j - 1] ? 0 : 1;
      my $v = $d[$i - 1][$j - 1] + $cost;
      $v = $d[$i - 1][$j] + 1 if $d[$i - 1][$j] + 1 < $v;
      $v = $d[$i][$j - 1] + 1 if $d[$i][$j - 1] + 1 < $v;
      $d[$i][$j] = $v;
    }
  }
  return $d[$n][$m];
}

my $s = 3;
for my $k (0 .. 199) {
  $s = ($s * 1103 + 12345) % 65536;
  $dir_len[$k] = 10 + $s % 5;
  for my $j (0 .. $dir_len[$k] - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $dir_num[$k][$j] = int($s / 16) % 10;
  }
}

my $h = 0;
for my $i (1 .. 60) {
  $s = ($s * 1103 + 12345) % 65536;
  my $n = 10 + $s % 5;
  for my $j (0 .. $n - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $dialled[$j] = int($s / 16) % 10;
  }
  my ($best, $best_at) = (99, -1);
  for my $k (0 .. 199) {
    my $v = distance($k, $n);
    if ($v < $best) { $best = $v; $best_at = $k; }
  }
  $h = ($h * 31 + $best * 1000 + $best_at) % 1000003;
}
print "$h\n";
