# Digit strings a caller keys in, checked and shown by small helpers: digits only, a Luhn check digit, amounts as pounds and pence, durations as m:ss, numbers padded with zeros.
use strict;
use warnings;

sub is_digits {
  my ($t) = @_;
  return 0 if length($t) == 0;
  for my $i (0 .. length($t) - 1) {
    my $c = substr($t, $i, 1);
    return 0 if $c lt "0" || $c gt "9";
  }
  return 1;
}

sub luhn_ok {
  my ($t) = @_;
  my ($sum, $dbl) = (0, 0);
  for (my $i = length($t) - 1; $i >= 0; $i--) {
    my $d = ord(substr($t, $i, 1)) - 48;
    if ($dbl) {
      $d *= 2;
      $d -= 9 if $d > 9;
    }
    $sum += $d;
    $dbl = !$dbl;
  }
  return $sum % 10 == 0;
}

sub pad_zeros {
  my ($n, $width) = @_;
  return substr("0000000000" . $n, -$width);
}

sub money {
  my ($pence) = @_;
  return int($pence / 100) . "." . pad_zeros($pence % 100, 2);
}

sub duration {
  my ($secs) = @_;
  return int($secs / 60) . ":" . pad_zeros($secs % 60, 2);
}

my ($s, $h, $valid) = (5, 0, 0);
for my $i (1 .. 50000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $t = pad_zeros($s, 5) . pad_zeros(($s * 7) % 1000, 3);
  $t .= "#" if $s % 11 == 0;
  if (is_digits($t)) {
    $valid++ if luhn_ok($t);
  }
  my $shown = money($s * 3) . " " . duration($s % 5400);
  $h = ($h * 31 + length($t) + length($shown) + ord(substr($shown, -1)) - 48 + $valid) % 1000003;
}
print "$h\n";
