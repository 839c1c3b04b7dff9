# Call records sorted by a Shell sort inside a function with locals: parallel arrays of durations and caller numbers put in order of duration, then number, over a fixed gap sequence; the function hands back the median and (ByRef) the 90th percentile, and each batch's order is checked and hashed.
use strict;
use warnings;

my @gaps = (701, 301, 132, 57, 23, 10, 4, 1);

sub sort_by_duration {
  my ($dur, $num, $n) = @_;
  for my $gap (@gaps) {
    for my $i ($gap .. $n - 1) {
      my $td = $dur->[$i];
      my $tn = $num->[$i];
      my $j = $i;
      while ($j >= $gap) {
        my $d = $dur->[$j - $gap];
        last if $d < $td;
        last if $d == $td && $num->[$j - $gap] < $tn;
        $dur->[$j] = $d;
        $num->[$j] = $num->[$j - $gap];
        $j -= $gap;
      }
      $dur->[$j] = $td;
      $num->[$j] = $tn;
    }
  }
  return ($dur->[int(($n - 1) / 2)], $dur->[int(($n * 9) / 10)]);
}

my ($s, $h, $bad) = (7, 0, 0);
for my $r (1 .. 120) {
  my $n = 1500 + ($r % 8) * 60;
  my (@dur, @num);
  for my $i (0 .. $n - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $dur[$i] = (int($s / 4) % 300) + ($s % 7) * ($s % 5) * 20;
    $s = ($s * 1103 + 12345) % 65536;
    $num[$i] = 4410000 + $s;
  }
  my ($med, $p90) = sort_by_duration(\@dur, \@num, $n);
  for my $i (1 .. $n - 1) {
    if ($dur[$i - 1] > $dur[$i]) {
      $bad++;
    } elsif ($dur[$i - 1] == $dur[$i] && $num[$i - 1] > $num[$i]) {
      $bad++;
    }
    $h = ($h * 31 + $num[$i] % 1000) % 1000003;
  }
  $h = ($h * 7 + $med * 1000 + $p90) % 1000003;
}
print "$h $bad\n";
