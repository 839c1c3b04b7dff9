# Call times for reports and prompts: clock times made as "hh:mm:ss", read back with Split and CInt, checked against business hours and a lunch break, and call lengths shown as h:mm:ss or m:ss by small helper functions with locals, with \ and Mod and Right("0" & x, 2).
use strict;
use warnings;

sub two {
  my ($x) = @_;
  return substr("0" . $x, -2);
}

sub clock_time {
  my ($secs) = @_;
  my $h = int($secs / 3600) % 24;
  my $m = int(($secs % 3600) / 60);
  my $s = $secs % 60;
  return two($h) . ":" . two($m) . ":" . two($s);
}

sub parse_time {
  my ($t) = @_;
  my @parts = split /:/, $t;
  my $h = int($parts[0]);
  my $m = int($parts[1]);
  my $s = int($parts[2]);
  return $h * 3600 + $m * 60 + $s;
}

sub format_duration {
  my ($secs) = @_;
  my $h = int($secs / 3600);
  my $m = int(($secs % 3600) / 60);
  my $s = $secs % 60;
  return $h . ":" . two($m) . ":" . two($s) if $h > 0;
  return $m . ":" . two($s);
}

sub is_business_hour {
  my ($h, $m) = @_;
  my $mins = $h * 60 + $m;
  my $open = 8 * 60 + 30;
  my $shut = 17 * 60 + 30;
  return 0 if $mins < $open || $mins >= $shut;
  return 0 if $h == 12 && $m < 45;
  return 1;
}

sub minutes_to_open {
  my ($h, $m) = @_;
  my $mins = $h * 60 + $m;
  my $open = 8 * 60 + 30;
  return $open - $mins if $mins < $open;
  return 24 * 60 - $mins + $open;
}

my ($seed, $h, $open, $closed) = (11, 0, 0, 0);
for my $i (1 .. 30000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $start = ($seed * 13 + $i * 7) % 86400;
  $seed = ($seed * 1103 + 12345) % 65536;
  my $length = $seed % 10 == 0 ? int($seed / 4) : $seed % 900;
  my $t = clock_time($start);
  my $back = parse_time($t);
  my $fin = clock_time($back + $length);
  my @parts = split /:/, $fin;
  my $wait;
  if (is_business_hour(int($parts[0]), int($parts[1]))) {
    $open++;
    $wait = 0;
  } else {
    $closed++;
    $wait = minutes_to_open(int($parts[0]), int($parts[1]));
  }
  my $shown = format_duration($length);
  $h = ($h * 31 + length($shown) * 101 + $back % 97 + $wait + parse_time($fin) % 13) % 1000003;
}
print "$h $open $closed\n";
