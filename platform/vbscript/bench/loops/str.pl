my $s = ""; my $t = 0;
for (my $i = 1; $i <= 10000000; $i++) { $s = $s . "ab"; if (length($s) >= 1000) { $t += length($s); $s = ""; } }
print $t + length($s), "\n";
