# Numbers as keys: added, looked up and read, counted up by $d{$k} = $d{$k} + 1.
my %d;
for (my $i = 0; $i < 10000; $i++) { $d{$i} = $i * 2; }
my $s = 0;
for (my $i = 1; $i <= 1000000; $i++) { my $k = $i % 10000; $s = $s + $d{$k} if exists $d{$k}; }
for (my $i = 1; $i <= 300000; $i++) { my $k = ($i * 13) % 10000; $d{$k} = $d{$k} + 1; $s = $s + $d{$k}; }
print scalar(keys %d), " $s $d{0} $d{9999}\n";
