# Call charges in Doubles: each call's seconds are charged in while loops, the first minute whole and then six-second steps in five-minute blocks at a tapering rate by band and time of day, plus a connection fee; each customer's bill gets a discount above a spend and tax, rounded to pence half to even, checked against an estimate, and hashed through floor and truncation.
use strict;
use warnings;
use POSIX qw(floor ceil);

my $TAX = 0.2;
my $FEE = 0.065;
my @rates = (0.0125, 0.0437, 0.118, 0.597);

sub round_half_even {
  my ($x) = @_;
  my $lower = floor($x);
  my $diff = $x - $lower;
  return $lower + 1 if $diff > 0.5;
  return $lower if $diff < 0.5;
  return $lower % 2 == 0 ? $lower : $lower + 1;
}

sub pence { return round_half_even($_[0] * 100) / 100 }

sub call_cost {
  my ($secs, $band, $peak) = @_;
  my $rate = $rates[$band];
  $rate = $rate * 1.35 if $peak;
  my $cost = $FEE + $rate;
  my $left = $secs - 60;
  while ($left > 0) {
    my $chunk = $left;
    $chunk = 300 if $chunk > 300;
    $cost = $cost + $rate * -floor(-$chunk / 6) / 10;
    $rate = $rate * 0.9;
    $left = $left - $chunk;
  }
  return pence($cost);
}

my ($s, $h, $grand) = (3, 0, 0);
my $cust = 0;
while ($cust < 12000) {
  my ($subtotal, $est, $n) = (0, 0, 0);
  while ($n < 24) {
    $s = ($s * 1103 + 12345) % 65536;
    my $secs = 5 + ($s * 13) % 2400;
    my $band = $s % 4;
    my $peak = ($s % 7) < 4;
    $subtotal = $subtotal + call_cost($secs, $band, $peak);
    $est = $est + $rates[$band] * $secs / 60;
    $n++;
  }
  my $disc = $subtotal > 40 ? pence($subtotal * 0.075) : 0;
  my $vat = pence(($subtotal - $disc) * $TAX);
  my $bill = $subtotal - $disc + $vat;
  my $diff = abs($bill - $est * (1 + $TAX));
  $grand = $grand + $bill;
  $h = ($h * 31 + int($bill * 100 + 0.5) % 1000 + floor($diff)) % 1000003;
  $cust++;
}
$h = ($h * 31 + round_half_even($grand) % 1000003) % 1000003;
print "$h\n";
