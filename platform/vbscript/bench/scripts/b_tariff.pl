# Call billing: each customer's month of calls priced by band and time of day in six-second steps, rounded to cents, then a tiered discount and tax on the bill.
use strict;
use warnings;

my ($total, $count) = (0, 0);
my $s = 7;
my $month = 1;
while ($month <= 12) {
  my $cust = 1;
  while ($cust <= 3000) {
    my $bill = 0;
    my $calls = 0;
    my $ncalls = 20 + $cust % 30;
    while ($calls < $ncalls) {
      $s = ($s * 1103 + 12345) % 65536;
      my $dur = 5 + $s % 900;
      my $band = int($s / 16) % 4;
      my $hour = int($s / 64) % 24;
      my $rate;
      if ($band == 0) {
        $rate = 0.045;
      } elsif ($band == 1) {
        $rate = 0.09;
      } elsif ($band == 2) {
        $rate = 0.175;
      } else {
        $rate = 0.6;
      }
      $rate = $rate * 1.35 if $hour >= 8 && $hour < 18;
      my $steps = int(($dur + 5) / 6);
      my $charge = 0.12 + $rate * $steps / 10;
      $charge = int($charge * 100 + 0.5) / 100;
      $bill = $bill + $charge;
      $calls++;
      $count++;
    }
    my $discount;
    if ($bill > 100) {
      $discount = ($bill - 100) * 0.15 + 5;
    } elsif ($bill > 50) {
      $discount = ($bill - 50) * 0.1;
    } else {
      $discount = 0;
    }
    my $tax = int(($bill - $discount) * 0.2 * 100 + 0.5) / 100;
    $total = $total + $bill - $discount + $tax;
    $cust++;
  }
  $month++;
}
print $count, " ", int($total * 100 + 0.5), "\n";
