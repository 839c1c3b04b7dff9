# Heap sort of pseudo-random arrays; each sorted array is checked and hashed.
use strict;
use warnings;

sub make_data {
  my ($n, $seed) = @_;
  my @a;
  my $s = $seed;
  for my $i (0 .. $n - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $a[$i] = $s;
  }
  return \@a;
}

sub sift_down {
  my ($a, $start, $last) = @_;
  my $root = $start;
  while ($root * 2 + 1 <= $last) {
    my $child = $root * 2 + 1;
    if ($child < $last) {
      if ($a->[$child] < $a->[$child + 1]) { $child = $child + 1; }
    }
    if ($a->[$root] < $a->[$child]) {
      my $tmp = $a->[$root]; $a->[$root] = $a->[$child]; $a->[$child] = $tmp;
      $root = $child;
    } else {
      last;
    }
  }
}

sub heap_sort {
  my ($a) = @_;
  my $n = scalar(@$a);
  my $start = int(($n - 2) / 2);
  while ($start >= 0) {
    sift_down($a, $start, $n - 1);
    $start = $start - 1;
  }
  my $last = $n - 1;
  while ($last > 0) {
    my $tmp = $a->[0]; $a->[0] = $a->[$last]; $a->[$last] = $tmp;
    $last = $last - 1;
    sift_down($a, 0, $last);
  }
}

sub checksum {
  my ($a) = @_;
  my ($h, $bad) = (0, 0);
  for my $i (0 .. $#$a) {
    if ($i > 0) {
      if ($a->[$i - 1] > $a->[$i]) { $bad = $bad + 1; }
    }
    $h = ($h * 31 + $a->[$i]) % 1000003;
  }
  return $h + $bad * 7;
}

my $total = 0;
for my $r (1 .. 200) {
  my $data = make_data(1000 + $r, $r);
  heap_sort($data);
  $total = ($total + checksum($data)) % 1000003;
}
print "$total\n";
