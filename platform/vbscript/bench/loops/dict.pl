my %d; my @keys;
for (my $i = 0; $i < 1000; $i++) { $keys[$i] = "key" . $i; $d{$keys[$i]} = $i; }
my $n = 0;
for (my $i = 1; $i <= 2000000; $i++) { my $k = $keys[$i % 1000]; $n = $n + $d{$k} if exists $d{$k}; }
print "$n\n";
