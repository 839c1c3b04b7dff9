# Call lengths of each day as Doubles: running mean and deviation, a moving average over the last 20 calls, the count of calls while it ran long, and a month of daily interest on the takings, in While loops.
use strict;
use warnings;

my @win = (0) x 20;
my ($h, $s) = (0, 11);
my $rate = 0.0325 / 365;
for my $day (1 .. 2800) {
  my $n = 500 + ($day % 50);
  my ($mean, $m2, $wsum, $ma, $long_calls) = (0, 0, 0, 0, 0);
  $win[$_] = 0 for 0 .. 19;
  my $i = 0;
  while ($i < $n) {
    $s = ($s * 1103 + 12345) % 65536;
    my $x = ($s % 3000) / 10 + 5.5;
    $i++;
    my $delta = $x - $mean;
    $mean = $mean + $delta / $i;
    $m2 = $m2 + $delta * ($x - $mean);
    $wsum = $wsum + $x - $win[$i % 20];
    $win[$i % 20] = $x;
    $ma = $wsum / 20 if $i >= 20;
    $long_calls++ if $ma > $mean * 1.25;
  }
  my $sd = sqrt($m2 / ($n - 1));
  my $bal = $mean * $n * 0.05;
  my $k = 0;
  while ($k < 30) {
    $bal = $bal * (1 + $rate) + $sd / 10;
    $k++;
  }
  $h = ($h * 31 + int($mean * 100) + int($sd * 100) + $long_calls + int($bal)) % 1000003;
}
print "$h\n";
