# Number validation helpers over generated dialled numbers: NormalizeNumber strips spaces, dashes and brackets and turns a leading + into 00, IsValidExtension checks a short internal number, LuhnDigit works out a check digit and ZeroPad pads with zeros; each has a few locals and is called for every number.
use strict;
use warnings;

sub normalize_number {
  my ($raw) = @_;
  my $out = "";
  my $start = 0;
  if (substr($raw, 0, 1) eq "+") {
    $out = "00";
    $start = 1;
  }
  for my $i ($start .. length($raw) - 1) {
    my $c = substr($raw, $i, 1);
    $out .= $c if $c ne " " && $c ne "-" && $c ne "(" && $c ne ")";
  }
  return $out;
}

sub is_valid_extension {
  my ($num) = @_;
  my $ok = length($num) >= 3 && length($num) <= 5;
  $ok = substr($num, 0, 1) ne "0" if $ok;
  my $i = 0;
  while ($ok && $i < length($num)) {
    my $c = substr($num, $i, 1);
    $ok = $c ge "0" && $c le "9";
    $i++;
  }
  return $ok;
}

sub luhn_digit {
  my ($digits) = @_;
  my $total = 0;
  my $dbl = 1;
  for (my $i = length($digits) - 1; $i >= 0; $i--) {
    my $d = ord(substr($digits, $i, 1)) - 48;
    if ($dbl) {
      $d *= 2;
      $d -= 9 if $d > 9;
    }
    $total += $d;
    $dbl = !$dbl;
  }
  return (10 - $total % 10) % 10;
}

sub zero_pad {
  my ($n, $width) = @_;
  my $s = "$n";
  $s = "0" . $s while length($s) < $width;
  return $s;
}

sub make_raw {
  my ($kind, $a, $b) = @_;
  if ($kind == 0) {
    return "+44 " . zero_pad($a % 1000, 3) . " " . zero_pad($b, 4) . "-" . zero_pad($a % 997, 3);
  } elsif ($kind == 1) {
    return "(0161) " . zero_pad($a % 1000, 3) . "-" . zero_pad($b, 4);
  } elsif ($kind == 2) {
    return "" . int(($a % 30000) / 5);
  } else {
    return zero_pad($b % 100, 2) . chr(65 + $a % 26) . zero_pad($a % 10, 1);
  }
}

my ($seed, $h, $exts, $total) = (5, 0, 0, 0);
for my $i (1 .. 30000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $kind = int($seed / 8) % 4;
  my $raw = make_raw($kind, $seed, $i % 10000);
  my $num = normalize_number($raw);
  my $chk;
  if (is_valid_extension($num)) {
    $exts++;
    $total += $num;
    $chk = 0;
  } else {
    $chk = luhn_digit($num);
  }
  $h = ($h * 31 + length($num) * 10 + $chk) % 1000003;
}
print "$h $exts $total\n";
