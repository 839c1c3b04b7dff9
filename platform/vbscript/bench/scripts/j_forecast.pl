# Call-volume forecasting over a generated series of hourly call counts: a moving average and its error, Holt exponential smoothing (level and trend) with its squared forecast error, and Poisson probabilities (Exp of k Log lambda less lambda less Log k!) that an hour's calls overrun the agents planned for it.
use strict;
use warnings;
use POSIX qw(floor);

my @profile = (4, 3, 2, 2, 3, 6, 14, 30, 55, 70, 76, 72, 65, 68, 71, 66, 58, 45, 33, 25, 18, 12, 8, 6);
my $n = 24 * 1000;
my @counts;
my $seed = 11;
for my $i (0 .. $n - 1) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $v = $profile[$i % 24] + int($seed / 16) % 11 - 5;
  $v = 0 if $v < 0;
  push @counts, $v;
}

my @log_fact = (0);
$log_fact[$_] = $log_fact[$_ - 1] + log($_) for 1 .. 200;

sub poisson_at_most {
  my ($lambda, $cap) = @_;
  my $total = 0;
  my $lg = log($lambda);
  $total += exp($_ * $lg - $lambda - $log_fact[$_]) for 0 .. $cap;
  return $total;
}

sub moving_error {
  my ($win) = @_;
  my ($sum, $total) = (0, 0);
  for my $j (0 .. $n - 1) {
    $sum += $counts[$j];
    $sum -= $counts[$j - $win] if $j >= $win;
    if ($j >= $win - 1) {
      my $ma = $sum / $win;
      $total += abs($ma - $counts[$j]);
    }
  }
  return $total / ($n - $win + 1);
}

sub holt_error {
  my ($alpha, $beta) = @_;
  my ($level, $trend, $e) = ($counts[0], 0, 0);
  for my $j (1 .. $n - 1) {
    my $fc = $level + $trend;
    $e += ($counts[$j] - $fc) * ($counts[$j] - $fc);
    my $prev_level = $level;
    $level = $alpha * $counts[$j] + (1 - $alpha) * ($level + $trend);
    $trend = $beta * ($level - $prev_level) + (1 - $beta) * $trend;
  }
  return $e / ($n - 1);
}

my $ma_err = 0;
$ma_err += moving_error($_) for 2 .. 12;
my ($best, $best_alpha) = (-1, 0);
for my $a (1 .. 9) {
  for my $b (1 .. 5) {
    my $he = holt_error($a / 10, $b / 20);
    if ($best < 0 || $he < $best) {
      $best = $he;
      $best_alpha = $a * 10 + $b;
    }
  }
}

my @hour_mean = (0) x 24;
$hour_mean[$_ % 24] += $counts[$_] for 0 .. $n - 1;
for my $i (0 .. 23) {
  $hour_mean[$i] = $hour_mean[$i] / ($n / 24);
  $hour_mean[$i] = 0.5 if $hour_mean[$i] < 0.5;
}
my $risk = 0;
for my $day (0 .. 399) {
  for my $i (0 .. 23) {
    my $lambda = $hour_mean[$i] * (1 + ($day % 7) / 20);
    my $cap = floor($lambda) + 2 + $day % 3;
    $risk += 1 - poisson_at_most($lambda, $cap);
  }
}
printf "%d %d %d %d\n", floor($ma_err * 1000), floor($best * 1000), $best_alpha, floor($risk * 100000);
