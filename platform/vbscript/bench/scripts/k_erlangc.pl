# Agents needed per half hour by Erlang C in Doubles: each slot's traffic from its calls and handling time, the chance to wait from a sum of terms built by multiplying (no factorials), agents added in a loop until 80% are answered in 20 s (with exp), then the average speed of answer and occupancy summed per day.
use strict;
use warnings;
use POSIX qw(floor);

use constant TARGET => 0.8;
use constant ANSWER_SECS => 20;

sub wait_chance {
  my ($a, $n) = @_;
  my ($term, $sum, $k) = (1, 0, 0);
  while ($k < $n) {
    $sum += $term;
    $k++;
    $term = $term * $a / $k;
  }
  my $top = $term * $n / ($n - $a);
  return $top / ($sum + $top);
}

my ($h, $staff_sum) = (0, 0);
for my $day (1 .. 1500) {
  my ($asa_day, $occ_peak) = (0, 0);
  for my $slot (0 .. 47) {
    my $calls = 20 + (($day * 13 + $slot * 29) * 37) % 97;
    $calls *= 3 if $slot >= 16 && $slot < 36;
    my $aht = 180 + ($slot % 5) * 20 + $day % 7;
    my $a = $calls * $aht / 1800;
    my $n = floor($a) + 1;
    my $pw;
    while (1) {
      $pw = wait_chance($a, $n);
      my $sl = 1 - $pw * exp(-($n - $a) * ANSWER_SECS / $aht);
      last if $sl >= TARGET;
      $n++;
    }
    my $asa = $pw * $aht / ($n - $a);
    my $occ = $a / $n;
    $staff_sum += $n;
    $asa_day += $asa * $calls;
    $occ_peak = $occ if $occ > $occ_peak;
    $h = ($h * 31 + $n * 7 + floor($asa * 100) + floor($occ * 1000)) % 1000003;
  }
  $h = ($h * 31 + floor($asa_day) + floor($occ_peak * 10000)) % 1000003;
}
print "$staff_sum $h\n";
