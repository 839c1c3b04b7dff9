# Each hour's call durations sorted by a quicksort inside a function (median of three, short runs by insertion), then the median, the 90th percentile and a hash of the order.
use strict;
use warnings;

sub insertion_sort {
  my ($d, $lo, $hi) = @_;
  for my $i ($lo + 1 .. $hi) {
    my $v = $d->[$i];
    my $j = $i - 1;
    while ($j >= $lo) {
      last if $d->[$j] <= $v;
      $d->[$j + 1] = $d->[$j];
      $j--;
    }
    $d->[$j + 1] = $v;
  }
}

sub quick_sort {
  my ($d, $lo, $hi) = @_;
  if ($hi - $lo < 12) {
    insertion_sort($d, $lo, $hi);
    return;
  }
  my $m = int(($lo + $hi) / 2);
  @$d[$m, $lo] = @$d[$lo, $m] if $d->[$m] < $d->[$lo];
  @$d[$hi, $lo] = @$d[$lo, $hi] if $d->[$hi] < $d->[$lo];
  @$d[$hi, $m] = @$d[$m, $hi] if $d->[$hi] < $d->[$m];
  my $pivot = $d->[$m];
  my ($i, $j) = ($lo, $hi);
  while ($i <= $j) {
    $i++ while $d->[$i] < $pivot;
    $j-- while $d->[$j] > $pivot;
    if ($i <= $j) {
      @$d[$i, $j] = @$d[$j, $i];
      $i++;
      $j--;
    }
  }
  quick_sort($d, $lo, $j) if $lo < $j;
  quick_sort($d, $i, $hi) if $i < $hi;
}

sub hour_summary {
  my ($n, $seed) = @_;
  my @durations;
  my $s = $seed;
  for my $i (0 .. $n - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $durations[$i] = int($s / 4) % 900 + ($s % 7) * 60;
  }
  quick_sort(\@durations, 0, $n - 1);
  my $h = 0;
  for my $d (@durations) {
    $h = ($h * 31 + $d) % 1000003;
  }
  return ($h + $durations[int($n / 2)] * 7 + $durations[int($n * 9 / 10)] * 13) % 1000003;
}

my $total = 0;
for my $hour (1 .. 150) {
  $total = ($total * 17 + hour_summary(1500 + $hour * 11, $hour)) % 1000003;
}
print "$total\n";
