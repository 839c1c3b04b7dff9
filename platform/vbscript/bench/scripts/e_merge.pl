# Call records merge-sorted through an index by queue, then longest wait first: a bottom-up merge sort with a temporary array inside a function with locals; each batch's order is checked and hashed.
use strict;
sub sort_batch {
  my ($n, $seed) = @_;
  my (@q, @w, @idx, @tmp);
  my $s = $seed;
  for my $i (0 .. $n - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $q[$i] = $s % 7;
    $w[$i] = int($s / 7) % 600;
    $idx[$i] = $i;
  }
  my $width = 1;
  while ($width < $n) {
    my $lo = 0;
    while ($lo < $n) {
      my $mid = $lo + $width;
      $mid = $n if $mid > $n;
      my $hi = $mid + $width;
      $hi = $n if $hi > $n;
      my ($a, $b, $k) = ($lo, $mid, $lo);
      while ($a < $mid && $b < $hi) {
        my ($ia, $ib) = ($idx[$a], $idx[$b]);
        if ($q[$ib] < $q[$ia] || ($q[$ib] == $q[$ia] && $w[$ib] > $w[$ia])) {
          $tmp[$k] = $ib; $b++;
        } else {
          $tmp[$k] = $ia; $a++;
        }
        $k++;
      }
      while ($a < $mid) { $tmp[$k] = $idx[$a]; $a++; $k++; }
      while ($b < $hi) { $tmp[$k] = $idx[$b]; $b++; $k++; }
      $lo = $hi;
    }
    for my $i (0 .. $n - 1) { $idx[$i] = $tmp[$i]; }
    $width *= 2;
  }
  my ($h, $bad) = (0, 0);
  for my $i (0 .. $n - 1) {
    if ($i > 0) {
      my ($ia, $ib) = ($idx[$i - 1], $idx[$i]);
      $bad++ if $q[$ib] < $q[$ia];
      if ($q[$ib] == $q[$ia]) {
        $bad++ if $w[$ib] > $w[$ia] || ($w[$ib] == $w[$ia] && $ib < $ia);
      }
    }
    $h = ($h * 31 + $idx[$i]) % 1000003;
  }
  return ($h + $bad * 7 + $q[$idx[int($n / 2)]] * 13 + $w[$idx[int($n / 10)]]) % 1000003;
}

my $total = 0;
for my $batch (1 .. 120) {
  $total = ($total * 7 + sort_batch(500 + ($batch % 5) * 100, $batch)) % 1000003;
}
print "$total\n";
