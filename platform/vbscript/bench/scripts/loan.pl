# Loan amortization: for a range of amounts, yearly rates and terms, the monthly
# payment from the annuity formula, then the schedule month by month until the
# balance is paid off; sums the months taken and the interest paid.
use strict;
use warnings;
use POSIX qw(floor);
my ($months_total, $cents) = (0, 0);
my $amount = 5000;
while ($amount <= 40000) {
  my $rate_pct = 3.5;
  while ($rate_pct < 12) {
    for my $years (1 .. 5) {
      my $r = $rate_pct / 1200;
      my $months = $years * 12;
      my $pay = $amount * $r / (1 - (1 + $r) ** (-$months));
      my $balance = $amount;
      my $paid_interest = 0;
      while ($balance > 0.005) {
        my $interest = $balance * $r;
        my $principal = $pay - $interest;
        if ($principal > $balance) { $principal = $balance; }
        $balance = $balance - $principal;
        $paid_interest = $paid_interest + $interest;
        $months_total = $months_total + 1;
      }
      $cents = ($cents + floor($paid_interest * 100)) % 1000003;
    }
    $rate_pct = $rate_pct + 0.05;
  }
  $amount = $amount + 250;
}
print "$months_total $cents\n";
