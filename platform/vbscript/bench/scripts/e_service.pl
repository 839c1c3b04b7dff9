# Service level of a queue as Doubles: call lengths and waits smoothed by fast and slow weighted moving averages, the share answered within 20 s per interval, and the 90th percentile of call length from a decaying bucketed histogram.
use strict;
use POSIX qw(floor);
my $BUCKETS = 60;
my @hist = (0) x $BUCKETS;
my ($fast, $slow, $sl_avg, $calls, $in_target, $weight, $chk) = (0, 0, 0, 0, 0, 0, 0);
my $s = 11;
for my $i (1 .. 480000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $len = 20 + ($s % 1000) / 7.3 + int($s / 1000) * 1.25;
  my $wait = (int($s / 16) % 61) / 1.7;
  $fast = $fast * 0.9 + $len * 0.1;
  $slow = $slow * 0.99 + $len * 0.01;
  $calls++;
  $in_target++ if $wait <= 20;
  my $b = int($len / 5);
  $b = $BUCKETS - 1 if $b > $BUCKETS - 1;
  $hist[$b] = $hist[$b] + 1;
  $weight = $weight + 1;
  if ($i % 250 == 0) {
    my $sl = $in_target / $calls * 100;
    $sl_avg = $sl_avg * 0.8 + $sl * 0.2;
    my $target = $weight * 0.9;
    my $cum = 0;
    $b = 0;
    while ($cum + $hist[$b] < $target) {
      $cum = $cum + $hist[$b];
      $b++;
    }
    my $p90 = ($b + ($target - $cum) / $hist[$b]) * 5;
    for my $k (0 .. $BUCKETS - 1) { $hist[$k] = $hist[$k] * 0.75; }
    $weight = $weight * 0.75;
    $calls = 0; $in_target = 0;
    $chk = ($chk * 7 + floor($p90 * 100) + floor($sl_avg * 1000) + floor($fast * 10) + floor($slow * 10)) % 1000003;
  }
}
print "$chk\n";
