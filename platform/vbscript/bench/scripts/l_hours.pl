# Opening hours worked out without date functions: times of the week held as seconds, helpers with locals turn them into hhmmss clock numbers and back, say whether a moment falls in a day's opening hours (with a lunch break on some days), add minutes across midnight and the week's end, and find the next opening for calls that come in while closed.
use strict;
use warnings;

my @open_at = (0, 83000, 80000, 80000, 80000, 80000, 93000);
my @close_at = (0, 173000, 200000, 200000, 200000, 180000, 130000);
my @lunch_at = (0, 123000, 0, 130000, 0, 123000, 0);

use constant WEEK_SECONDS => 604800;
use constant DAY_SECONDS => 86400;

sub seconds_to_clock {
  my ($secs) = @_;
  my $h = int($secs / 3600);
  my $m = int($secs / 60) % 60;
  my $s = $secs % 60;
  return $h * 10000 + $m * 100 + $s;
}

sub clock_to_seconds {
  my ($clock) = @_;
  my $h = int($clock / 10000);
  my $m = int($clock / 100) % 100;
  my $s = $clock % 100;
  return $h * 3600 + $m * 60 + $s;
}

sub is_business_hour {
  my ($t) = @_;
  my $day = int($t / DAY_SECONDS);
  my $secs = $t % DAY_SECONDS;
  return 0 if $open_at[$day] == 0;
  my $opens = clock_to_seconds($open_at[$day]);
  my $closes = clock_to_seconds($close_at[$day]);
  return 0 if $secs < $opens || $secs >= $closes;
  if ($lunch_at[$day] > 0) {
    my $lunch = clock_to_seconds($lunch_at[$day]);
    return 0 if $secs >= $lunch && $secs < $lunch + 2700;
  }
  return 1;
}

sub add_minutes {
  my ($t, $mins) = @_;
  my $total = $t + $mins * 60;
  return $total % WEEK_SECONDS;
}

sub next_opening {
  my ($t) = @_;
  my $day = int($t / DAY_SECONDS);
  my $secs = $t % DAY_SECONDS;
  if ($lunch_at[$day] > 0) {
    my $lunch = clock_to_seconds($lunch_at[$day]);
    return $day * DAY_SECONDS + $lunch + 2700 if $secs >= $lunch && $secs < $lunch + 2700;
  }
  for my $k (0 .. 7) {
    my $d = ($day + $k) % 7;
    if ($open_at[$d] > 0) {
      my $opens = clock_to_seconds($open_at[$d]);
      return $d * DAY_SECONDS + $opens if $k > 0 || $secs < $opens;
    }
  }
  return $t;
}

sub wait_for {
  my ($from, $to) = @_;
  my $w = $to - $from;
  $w += WEEK_SECONDS if $w < 0;
  return $w;
}

my ($seed, $h) = (5, 0);
my ($answered, $closed, $overran, $waited) = (0, 0, 0, 0);
for my $i (1 .. 300000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $t = ($seed * 10 + $i * 7) % WEEK_SECONDS;
  my $length = $seed % 47 + 1;
  if (is_business_hour($t)) {
    $answered++;
    my $finish = add_minutes($t, $length);
    $overran++ unless is_business_hour($finish);
    $h = ($h * 31 + seconds_to_clock($finish % DAY_SECONDS) + int($finish / DAY_SECONDS)) % 1000003;
  } else {
    $closed++;
    my $opening = next_opening($t);
    $waited = ($waited + int(wait_for($t, $opening) / 60)) % 1000003;
    $h = ($h * 31 + seconds_to_clock($opening % DAY_SECONDS) + clock_to_seconds(seconds_to_clock($t % DAY_SECONDS)) % 977) % 1000003;
  }
}
print "$answered $closed $overran $waited $h\n";
