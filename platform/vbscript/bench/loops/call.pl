sub add { my ($a, $b) = @_; return $a + $b; }
my $n = 0;
for (my $i = 1; $i <= 10000000; $i++) { $n = add($n, 1); }
print "$n\n";
