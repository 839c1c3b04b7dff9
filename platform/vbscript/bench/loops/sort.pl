sub sorted_ends {
    my ($n) = @_;
    my @a = (0) x $n;
    my $x = 7;
    for (my $i = 0; $i < $n; $i++) { $x = ($x * 1103 + 12345) % 65536; $a[$i] = $x; }
    for (my $i = 0; $i < $n - 1; $i++) {
        for (my $j = 0; $j < $n - 1 - $i; $j++) {
            if ($a[$j] > $a[$j + 1]) { my $t = $a[$j]; $a[$j] = $a[$j + 1]; $a[$j + 1] = $t; }
        }
    }
    my $bad = 0;
    for (my $i = 1; $i < $n; $i++) { $bad = $bad + 1 if $a[$i - 1] > $a[$i]; }
    return $a[0] + $a[$n - 1] + $bad * 1000000;
}
print sorted_ends(3000), "\n";
