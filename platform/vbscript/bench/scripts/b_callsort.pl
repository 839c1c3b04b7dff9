# Shell sort of call records by queue, then longest wait first (caller id last) through an index; each batch is checked and hashed.
use strict;
use warnings;

sub make_calls {
  my ($q, $w, $n, $seed) = @_;
  my $s = $seed;
  for my $i (0 .. $n - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $q->[$i] = $s % 8;
    $w->[$i] = int($s / 8) % 600;
  }
}

sub sort_calls {
  my ($q, $w, $idx, $n) = @_;
  $idx->[$_] = $_ for 0 .. $n - 1;
  my $gap = 1;
  $gap = $gap * 3 + 1 while $gap < int($n / 3);
  while ($gap > 0) {
    for my $i ($gap .. $n - 1) {
      my $t = $idx->[$i];
      my ($tq, $tw) = ($q->[$t], $w->[$t]);
      my $j = $i;
      while ($j >= $gap) {
        my $k = $idx->[$j - $gap];
        last if $q->[$k] < $tq;
        if ($q->[$k] == $tq) {
          last if $w->[$k] > $tw;
          last if $w->[$k] == $tw && $k < $t;
        }
        $idx->[$j] = $k;
        $j -= $gap;
      }
      $idx->[$j] = $t;
    }
    $gap = int($gap / 3);
  }
}

sub checksum {
  my ($q, $w, $idx, $n) = @_;
  my ($h, $bad) = (0, 0);
  for my $i (1 .. $n - 1) {
    my ($a, $b) = ($idx->[$i - 1], $idx->[$i]);
    if ($q->[$a] > $q->[$b]) {
      $bad++;
    } elsif ($q->[$a] == $q->[$b] && $w->[$a] < $w->[$b]) {
      $bad++;
    }
    $h = ($h * 31 + $b) % 1000003;
  }
  return $h + $bad * 7;
}

my $total = 0;
for my $r (1 .. 150) {
  my $n = 1500 + $r * 7;
  my (@q, @w, @idx);
  make_calls(\@q, \@w, $n, $r);
  sort_calls(\@q, \@w, \@idx, $n);
  $total = ($total + checksum(\@q, \@w, \@idx, $n)) % 1000003;
}
print "$total\n";
