sub add_one { my ($a) = @_; my $t = $a + 1; return $t; }
my $n = 0;
for (my $i = 1; $i <= 5000000; $i++) { $n = add_one($n); }
print "$n\n";
