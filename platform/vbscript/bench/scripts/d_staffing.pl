# Staffing a contact centre week by half-hour slots: offered traffic in a day-by-slot table from call counts and handling times, agents per slot from the Erlang B recursion until blocking falls under target, paid by a grade-by-slot pay table, with weekly cost and peak occupancy.
use strict;
use warnings;
use constant TARGET => 0.01;
my (@traffic, @need, @pay);
for my $t (0 .. 47) {
  $pay[0][$t] = 11.5 + ($t % 16) * 0.25;
  $pay[0][$t] = $pay[0][$t] + 2.75 if $t < 14 || $t > 41;
  $pay[1][$t] = $pay[0][$t] * 1.25;
  $pay[2][$t] = $pay[0][$t] * 1.5;
}
my $h = 0;
for my $w (1 .. 1500) {
  for my $d (0 .. 6) {
    for my $t (0 .. 47) {
      my $calls = 5 + (($w * 7 + $d * 48 + $t) * 37) % 113;
      $calls = $calls * 3 if $t >= 16 && $t < 36;
      my $aht = 180 + ($t % 7) * 15 + $w % 5;
      $traffic[$d][$t] = $calls * $aht / 1800;
    }
  }
  my ($cost, $best) = (0, 0);
  for my $d (0 .. 6) {
    my $grade = $d >= 5 ? 2 : $d % 2;
    for my $t (0 .. 47) {
      my $a = $traffic[$d][$t];
      my ($b, $n) = (1, 0);
      while ($b > TARGET) {
        $n++;
        $b = $a * $b / ($n + $a * $b);
      }
      $need[$d][$t] = $n;
      $cost = $cost + $n * $pay[$grade][$t] * 0.5;
      my $occ = $a / $n;
      $best = $occ if $occ > $best;
    }
  }
  for my $d (1 .. 6) {
    for my $t (0 .. 47) {
      $cost = $cost + ($need[$d][$t] - $need[$d - 1][$t]) * 1.75 if $need[$d][$t] > $need[$d - 1][$t];
    }
  }
  $h = ($h * 31 + int($cost * 100) % 1000003 + int($best * 1000)) % 1000003;
}
print "$h\n";
