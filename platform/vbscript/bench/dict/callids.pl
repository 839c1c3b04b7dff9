# Caller ids as keys, far apart (5551000 + i * 37): counted up where they are there (half the look-ups miss), some removed and added again each round.
my %d;
for (my $i = 0; $i < 20000; $i++) { $d{5551000 + $i * 74} = $i; }
my ($s, $miss) = (0, 0);
for (my $r = 1; $r <= 40; $r++) {
  for (my $i = 0; $i < 40000; $i++) {
    my $k = 5551000 + (($i * 7919 + $r) % 40000) * 37;
    if (exists $d{$k}) { $d{$k} = $d{$k} + 1; $s = $s + $d{$k} % 1000; }
    else { $miss = $miss + 1; }
  }
  for (my $i = 0; $i < 200; $i++) {
    my $k = 5551000 + (($r * 131 + $i * 17) % 20000) * 74;
    delete $d{$k} if exists $d{$k};
    $d{$k} = $r;
  }
}
print scalar(keys %d), " $s $miss $d{5551000} $d{5551074}\n";
