my $s = "the quick brown fox jumps over the lazy dog";
my $n = 0;
for (my $i = 1; $i <= 300000; $i++) {
    my $p = index($s, "fox") + 1;
    my $w = uc(substr($s, $p - 1, 3));
    (my $r = $s) =~ s/lazy/busy/g;
    my @a = split(/ /, $r);
    $n = $n + $p + length($w) + length(join("-", @a)) + $#a;
}
print "$n\n";
