# Text keys built at run time ("ext" . n): looked up and counted up, new ones added, then gone over by their keys and their items, with the count, each round.
my %d;
for (my $i = 1; $i <= 3000; $i++) { $d{"ext" . (1000 + $i)} = $i; }
my ($s, $lens, $found) = (0, 0, 0);
for (my $r = 1; $r <= 140; $r++) {
  for (my $i = 1; $i <= 3000; $i++) {
    my $k = "ext" . (1000 + ($i * 7 + $r * 13) % 4000);
    if (exists $d{$k}) { $d{$k} = $d{$k} + $r; $found = $found + 1; }
    else { $d{$k} = $r; }
  }
  for my $k (keys %d) { $lens = $lens + length($k); }
  for my $v (values %d) { $s = $s + $v % 97; }
  $s = $s + scalar(keys %d) * 2;
}
print scalar(keys %d), " $s $lens $found $d{ext1001} $d{ext4999}\n";
