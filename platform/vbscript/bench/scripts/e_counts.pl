# Calls counted per caller number (text keys), per extension (number keys) and per queue and hour in dictionaries of dictionaries; repeat callers found with Exists, quiet extensions removed, and the counts walked with For Each over Keys.
use strict;
my (%by_caller, %by_ext, %by_queue);
my @qnames = ("sales", "support", "billing", "retention", "callback");
my ($s, $repeats) = (5, 0);
for my $i (1 .. 400000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $caller = "0" . (7700000 + (int($s / 8) + $i) % 3000);
  if (exists $by_caller{$caller}) {
    $by_caller{$caller}++;
    $repeats++;
  } else {
    $by_caller{$caller} = 1;
  }
  my $ext = 200 + ($s + $i) % 150;
  $by_ext{$ext}++;
  my $q = $qnames[int($s / 4) % 5];
  my $hr = int($i / 10000) % 24;
  $by_queue{$q} = {} unless exists $by_queue{$q};
  my $inner = $by_queue{$q};
  $inner->{$hr}++;
}
for my $k (keys %by_ext) {
  delete $by_ext{$k} if $by_ext{$k} < 2660;
}
my $total = 0;
for my $k (keys %by_caller) {
  $total = ($total + $by_caller{$k} * $by_caller{$k} + length($k)) % 4000003;
}
for my $k (keys %by_ext) {
  $total = ($total + $k * $by_ext{$k}) % 4000003;
}
for my $q (keys %by_queue) {
  my $inner = $by_queue{$q};
  for my $k (keys %$inner) {
    $total = ($total + length($q) * ($k + 1) * $inner->{$k}) % 4000003;
  }
}
print "$total " . scalar(keys %by_caller) . " " . scalar(keys %by_ext) . " $repeats\n";
