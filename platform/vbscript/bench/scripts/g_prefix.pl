# A trunk routing table: each dialled number is matched to its longest known prefix by trying Left(number, k) for k from its whole length down to one in a Dictionary of prefixes to trunk names, unmatched calls go to a default trunk, and calls and digits are counted per trunk in a second Dictionary.
use strict;
use warnings;

my %routes = (
  "0" => "NATIONAL", "00" => "INTL", "01" => "LANDLINE", "07" => "MOBILE",
  "0800" => "FREEPHONE", "09" => "PREMIUM", "999" => "EMERGENCY", "112" => "EMERGENCY",
);
my (%counts, %digits);
for my $i (1 .. 300) {
  my $pre = 100 + ($i * 7919) % 900;
  $pre = "0" . $pre if $i % 3 == 0;
  $pre = "00" . substr($pre, 0, 2) if $i % 5 == 0;
  $routes{$pre} = "TRUNK" . ($i % 23) unless exists $routes{$pre};
}
my ($s, $h) = (21, 0);
for (1 .. 120000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $kind = $s % 4;
  my $num;
  if ($kind == 0) { $num = "0" . ($s * 13 + 1000) }
  elsif ($kind == 1) { $num = "00" . ($s % 997) . $s }
  elsif ($kind == 2) { $num = "$s" }
  else { $num = "07" . ($s * 7 + 100000) }
  my $trunk = "DEFAULT";
  for (my $k = length($num); $k >= 1; $k--) {
    my $pre = substr($num, 0, $k);
    if (exists $routes{$pre}) {
      $trunk = $routes{$pre};
      last;
    }
  }
  if (exists $counts{$trunk}) {
    $counts{$trunk}++;
    $digits{$trunk} += length($num);
  } else {
    $counts{$trunk} = 1;
    $digits{$trunk} = length($num);
  }
}
for my $trunk (keys %counts) {
  $h = ($h + (length($trunk) * 7 + ord(substr($trunk, -1))) * $counts{$trunk} + $digits{$trunk} % 1009) % 1000003;
}
$h = ($h * 31 + scalar(keys %counts)) % 1000003;
print "$h\n";
