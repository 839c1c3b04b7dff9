my $x = 0.0; my $i = 0;
while ($i < 5000000) { $x = $x + ($i * 0.5) / ($i + 1.5); $i = $i + 1; }
print int($x), "\n";
