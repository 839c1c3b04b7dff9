# Phone numbers keyed in many ways brought to national form by small helper functions: punctuation stripped, an international prefix turned into the trunk zero (its kind handed back ByRef), a weighted check digit added, grouped for display, and Min/Max/Clamp scoring each one.
use strict;
use warnings;

sub min_of { my ($a, $b) = @_; return $a < $b ? $a : $b }
sub max_of { my ($a, $b) = @_; return $a > $b ? $a : $b }
sub clamp { my ($v, $lo, $hi) = @_; return max_of($lo, min_of($v, $hi)) }
sub padded { my ($n, $width) = @_; return substr("0000000000" . $n, -$width) }

sub strip_punct {
  my ($raw) = @_;
  my $out = "";
  for my $i (0 .. length($raw) - 1) {
    my $c = substr($raw, $i, 1);
    if ($c ge "0" && $c le "9") { $out .= $c }
    elsif ($c eq "+" && $i == 0) { $out = "+" }
  }
  return $out;
}

sub normalise {
  my ($raw, $kind) = ($_[0], \$_[1]);
  my $d = strip_punct($raw);
  $d = "00" . substr($d, 1) if substr($d, 0, 1) eq "+";
  $d = "0" . substr($d, 4) if substr($d, 0, 4) eq "0044";
  if (substr($d, 0, 2) eq "00") { $$kind = 1 }
  elsif (substr($d, 0, 1) eq "0" && length($d) >= 10 && length($d) <= 11) { $$kind = 0 }
  else { $$kind = 2 }
  return $d;
}

sub check_digit {
  my ($digits) = @_;
  my ($sum, $w) = (0, 2);
  for (my $i = length($digits) - 1; $i >= 0; $i--) {
    $sum += (ord(substr($digits, $i, 1)) - 48) * $w;
    $w++;
    $w = 2 if $w > 7;
  }
  my $r = 11 - $sum % 11;
  return "0" if $r == 11;
  return "X" if $r == 10;
  return "$r";
}

sub grouped {
  my ($d) = @_;
  return substr($d, 0, 3) . " " . substr($d, 3, 4) . " " . substr($d, 7) if substr($d, 0, 2) eq "02";
  return substr($d, 0, 5) . " " . substr($d, 5);
}

my ($s, $h) = (11, 0);
my @counts = (0, 0, 0);
for my $i (1 .. 40000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $area = 1100 + $s % 8800;
  my $line = padded(($s * 17) % 1000000, 6);
  my $raw;
  my $m = $s % 6;
  if ($m == 0) { $raw = "+44 $area $line" }
  elsif ($m == 1) { $raw = "0044-$area-$line" }
  elsif ($m == 2) { $raw = "(0$area) " . substr($line, 0, 3) . " " . substr($line, 3) }
  elsif ($m == 3) { $raw = "0$area.$line" }
  elsif ($m == 4) { $raw = "+33 1 $line" }
  else { $raw = "$area$line" }
  my $kind;
  my $nat = normalise($raw, $kind);
  $counts[$kind]++;
  my ($shown, $score);
  if ($kind == 0) {
    $shown = grouped($nat) . "-" . check_digit($nat);
    $score = clamp(length($shown) * 3 - $s % 17, 10, 40);
  } else {
    $shown = $nat;
    $score = clamp(length($nat), 0, 12);
  }
  $h = ($h * 31 + $score + length($shown) + ord(substr($shown, -1))) % 1000003;
}
$h = ($h * 31 + $counts[0] * 7 + $counts[1] * 3 + $counts[2]) % 1000003;
print "$h\n";
