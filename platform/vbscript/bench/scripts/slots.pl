# Appointment slots: requests for a day and a time are turned into calendar
# dates, rounded up to a quarter-hour slot and checked against opening hours,
# all through small functions with locals of their own.
use strict;
use warnings;

sub is_leap {
  my ($y) = @_;
  return ($y % 4 == 0 && $y % 100 != 0) || $y % 400 == 0;
}

sub days_in_month {
  my ($y, $m) = @_;
  my $d;
  if ($m == 2) {
    if (is_leap($y)) { $d = 29; } else { $d = 28; }
  } elsif ($m == 4 || $m == 6 || $m == 9 || $m == 11) {
    $d = 30;
  } else {
    $d = 31;
  }
  return $d;
}

# Zeller's congruence: 0 is Saturday, 1 Sunday, ... 6 Friday.
sub week_day_of {
  my ($y, $m, $d) = @_;
  my ($yy, $mm) = ($y, $m);
  if ($mm < 3) { $mm = $mm + 12; $yy = $yy - 1; }
  my ($k, $j) = ($yy % 100, int($yy / 100));
  return ($d + int((13 * ($mm + 1)) / 5) + $k + int($k / 4) + int($j / 4) + 5 * $j) % 7;
}

# The date a number of days after 1 January of a year, by walking the months.
sub date_code {
  my ($year, $offset) = @_;
  my ($y, $m, $d) = ($year, 1, $offset + 1);
  my $dim = days_in_month($y, $m);
  while ($d > $dim) {
    $d = $d - $dim;
    $m = $m + 1;
    if ($m > 12) { $m = 1; $y = $y + 1; }
    $dim = days_in_month($y, $m);
  }
  return $y * 10000 + $m * 100 + $d;
}

sub slot_start {
  my ($minute, $length) = @_;
  my $q = int(($minute + $length - 1) / $length);
  return $q * $length;
}

sub is_open {
  my ($wd, $minute) = @_;
  my ($opens, $closes);
  if ($wd == 1) {
    return 0;
  } else {
    if ($wd == 0) { $opens = 600; $closes = 840; } else { $opens = 510; $closes = 1050; }
    return $minute >= $opens && $minute + 15 <= $closes;
  }
}

my ($seed, $booked, $check) = (5, 0, 0);
for my $i (1 .. 150000) {
  $seed = ($seed * 61 + 17) % 30011;
  my $code = date_code(2023 + $seed % 3, $seed % 400);
  my ($y, $m, $d) = (int($code / 10000), int($code / 100) % 100, $code % 100);
  my $minute = slot_start(450 + $seed % 660, 15);
  my $wd = week_day_of($y, $m, $d);
  if (is_open($wd, $minute)) {
    $booked = $booked + 1;
    $check = ($check + $m * 31 + $d + $minute + $wd) % 1000003;
  }
}
print "$booked $check\n";
