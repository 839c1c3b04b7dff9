# A voice menu tree held in arrays (first child, next sibling, prompt length): its depth and the listening time over every path found by recursion, then the ways a caller can key a total from keys of limited value counted by a recursion memoised in a hash.
use strict;
use warnings;
no warnings 'recursion';

my $NNODES = 4000;
my (@first_child, @next_sib, @prompt_len, %memo);

sub build_tree {
  my ($seed) = @_;
  my $s = $seed;
  for my $i (0 .. $NNODES - 1) {
    $first_child[$i] = -1; $next_sib[$i] = -1;
  }
  $prompt_len[0] = 3;
  for my $i (1 .. $NNODES - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    my $p = $s % $i;
    $next_sib[$i] = $first_child[$p];
    $first_child[$p] = $i;
    $prompt_len[$i] = 2 + $s % 7;
  }
}

sub depth {
  my ($n) = @_;
  my $best = 0;
  my $c = $first_child[$n];
  while ($c >= 0) {
    my $d = depth($c);
    $best = $d if $d > $best;
    $c = $next_sib[$c];
  }
  return $best + 1;
}

sub path_time {
  my ($n, $so_far) = @_;
  my $here = $so_far + $prompt_len[$n];
  my $c = $first_child[$n];
  return $here if $c < 0;
  my $total = 0;
  while ($c >= 0) {
    $total = ($total + path_time($c, $here)) % 1000003;
    $c = $next_sib[$c];
  }
  return $total;
}

sub ways {
  my ($n, $k) = @_;
  return 1 if $n == 0;
  return 0 if $n < 0 || $k == 0;
  my $key = $n * 16 + $k;
  my $r = $memo{$key};
  if (!defined $r) {
    $r = (ways($n, $k - 1) + ways($n - $k, $k)) % 1000003;
    $memo{$key} = $r;
  }
  return $r;
}

my $h = 0;
for my $round (1 .. 80) {
  build_tree($round * 7);
  $h = ($h * 31 + depth(0)) % 1000003;
  $h = ($h * 31 + path_time(0, 0)) % 1000003;
}
for my $round (1 .. 800) {
  %memo = ();
  $h = ($h * 31 + ways(60 + $round % 90, 3 + $round % 9)) % 1000003;
  $h = ($h * 31 + scalar(keys %memo)) % 1000003;
}
print "$h\n";
