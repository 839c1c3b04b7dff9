# Caller statistics: calls from a pool of numbers counted per caller in dictionaries, repeat callers flagged, idle callers expired and the busiest found by walking the keys.
use strict; use warnings;
my (%calls, %secs, %last, %flagged);
my ($seed, $check, $expired) = (3, 0, 0);
my ($top, $topN) = ("", 0);
for my $t (1 .. 200000) {
  $seed = ($seed * 171 + 11) % 30269;
  my $num;
  if ($seed % 4 == 0) {
    $num = "07700" . (900100 + int($seed / 4) % 60);
  } else {
    $num = "0113" . (4960000 + ($seed * 7) % 24000);
  }
  my $d = 10 + ($seed * 13) % 600;
  if (exists $calls{$num}) {
    my $n = ++$calls{$num};
    $secs{$num} += $d;
    $flagged{$num} = $t if $n == 5;
  } else {
    $calls{$num} = 1;
    $secs{$num} = $d;
  }
  $last{$num} = $t;
  if ($t % 20000 == 0) {
    for my $k (keys %last) {
      if ($t - $last{$k} > 6000) {
        delete $calls{$k}; delete $secs{$k}; delete $last{$k};
        delete $flagged{$k};
        $expired++;
      }
    }
    ($top, $topN) = ("", 0);
    while (my ($k, $n) = each %calls) {
      if ($n > $topN || ($n == $topN && $k lt $top)) { $top = $k; $topN = $n; }
    }
    my $total = 0;
    $total += $_ for values %secs;
    $check = ($check * 31 + scalar(keys %calls) + scalar(keys %flagged) + $topN + $secs{$top} % 1000 +
      substr($top, -4) + $total % 977) % 1000003;
  }
}
print scalar(keys %calls), " ", scalar(keys %flagged), " $expired $top $check\n";
