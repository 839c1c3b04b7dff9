# Recursion over routing data: a recursive quickselect finds the median and 90th-percentile queue wait in a copy of an array, and a recursive depth-first walk of a routing tree (first-child and next-sibling indexes in arrays) lists every leaf's path length and hop count.
use strict;
use warnings;

sub quick_select {
  my ($a, $lo, $hi, $k) = @_;
  return $a->[$lo] if $lo == $hi;
  my $mid = int(($lo + $hi) / 2);
  my $pivot = $a->[$mid];
  $a->[$mid] = $a->[$hi];
  $a->[$hi] = $pivot;
  my $store = $lo;
  for my $i ($lo .. $hi - 1) {
    if ($a->[$i] < $pivot) {
      @$a[$i, $store] = @$a[$store, $i];
      $store++;
    }
  }
  $a->[$hi] = $a->[$store];
  $a->[$store] = $pivot;
  return $pivot if $k == $store;
  return quick_select($a, $lo, $store - 1, $k) if $k < $store;
  return quick_select($a, $store + 1, $hi, $k);
}

my $n_nodes = 3000;
my @first_child = (-1) x $n_nodes;
my @next_sibling = (-1) x $n_nodes;
my @hop_cost = (0) x $n_nodes;
my @path_len = (0) x $n_nodes;
my ($leaves, $max_depth) = (0, 0);

sub walk {
  my ($node, $depth, $dist) = @_;
  my $c = $first_child[$node];
  if ($c == -1) {
    $path_len[$leaves++] = $dist;
    $max_depth = $depth if $depth > $max_depth;
    return;
  }
  while ($c != -1) {
    walk($c, $depth + 1, $dist + $hop_cost[$c]);
    $c = $next_sibling[$c];
  }
}

my @waits;
my $seed = 17;
for my $i (0 .. 300) {
  $seed = ($seed * 1103 + 12345) % 65536;
  $waits[$i] = int($seed / 8) % 600;
}
my $h = 0;
for my $trial (1 .. 1500) {
  $seed = ($seed * 1103 + 12345) % 65536;
  $waits[$seed % 301] = int($seed / 8) % 600;
  my @work = @waits;
  my $med = quick_select(\@work, 0, 300, 150);
  my $p90 = quick_select(\@work, 0, 300, 270);
  $h = ($h * 31 + $med * 7 + $p90) % 1000003;
}

for my $i (1 .. $n_nodes - 1) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $p = int($i / 2) + int($seed / 4) % int(($i + 1) / 2);
  $hop_cost[$i] = 1 + int($seed / 64) % 9;
  $next_sibling[$i] = $first_child[$p];
  $first_child[$p] = $i;
}
my $total = 0;
for my $round (1 .. 160) {
  $hop_cost[$round * 37 % $n_nodes] = 1 + $round % 9;
  $leaves = 0;
  $max_depth = 0;
  walk(0, 0, 0);
  $total = 0;
  for my $i (0 .. $leaves - 1) {
    $total += $path_len[$i];
    $h = ($h * 31 + $path_len[$i]) % 1000003;
  }
  $h = ($h * 31 + $leaves + $max_depth + $total % 1000) % 1000003;
}
print "$h $leaves $max_depth $total\n";
