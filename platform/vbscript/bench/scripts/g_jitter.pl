# Jitter and latency of RTP-like packet streams in Doubles: each packet's transit from its send and arrival stamps, the interarrival jitter estimate, running mean and variance of transit by Welford's method, an exponential filter of latency and a clamped quality score through Min/Max functions, in For loops over arrays of Doubles.
use strict;
use warnings;

my $NP = 400;
my (@sent, @arrived);

sub min_d { my ($a, $b) = @_; return $a < $b ? $a : $b }
sub max_d { my ($a, $b) = @_; return $a > $b ? $a : $b }

my ($h, $s) = (0, 17);
for my $st (1 .. 2500) {
  for my $k (0 .. $NP - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $sent[$k] = $k * 20 + $st * 0.125;
    $arrived[$k] = $sent[$k] + 38.5 + ($s % 400) / 16;
    $arrived[$k] = $arrived[$k] + 120.25 if $s % 97 == 0;
  }
  my ($jit, $mean, $m2, $ewma, $worst, $spikes) = (0, 0, 0, 40, 0, 0);
  my $prev = $arrived[0] - $sent[0];
  for my $k (0 .. $NP - 1) {
    my $transit = $arrived[$k] - $sent[$k];
    my $delta = $transit - $mean;
    $mean = $mean + $delta / ($k + 1);
    $m2 = $m2 + $delta * ($transit - $mean);
    $jit = $jit + (abs($transit - $prev) - $jit) / 16;
    $prev = $transit;
    $ewma = 0.875 * $ewma + 0.125 * min_d($transit, 150);
    $worst = max_d($worst, $transit);
    $spikes++ if $transit > $mean + 50;
  }
  my $sd = sqrt($m2 / ($NP - 1));
  my $score = max_d(1, min_d(5, 4.5 - $jit / 10 - ($ewma - 40) / 40));
  $h = ($h * 31 + int($mean * 100) + int($sd * 100) + int($jit * 1000) + int($ewma * 100) + int($score * 100) + int($worst) + $spikes) % 1000003;
}
print "$h\n";
