# Caller queue ticks: each caller's priority, estimated wait and announced minutes come from small helper functions with locals, called from the loop.
use strict;
use warnings;

sub next_rand {
  my ($s) = @_;
  return ($s * 1103 + 12345) % 65536;
}

sub clamp {
  my ($v, $lo, $hi) = @_;
  if ($v < $lo) {
    return $lo;
  } elsif ($v > $hi) {
    return $hi;
  } else {
    return $v;
  }
}

sub priority {
  my ($waited, $tier) = @_;
  my $base = int($waited / 10);
  my $bonus;
  if ($tier == 2) {
    $bonus = 50;
  } else {
    $bonus = $tier * 10;
  }
  return clamp($base + $bonus, 0, 100);
}

sub wait_estimate {
  my ($position, $agents, $avg_sec) = @_;
  my $rounds = int(($position + $agents - 1) / $agents);
  return clamp($rounds * $avg_sec, 30, 1800);
}

sub minutes {
  my ($sec) = @_;
  my $m = int(($sec + 59) / 60);
  $m = 10 if $m > 10;
  return $m;
}

my ($s, $h) = (1, 0);
for my $tick (1 .. 600000) {
  $s = next_rand($s);
  my $tier = $s % 3;
  my $waited = int($s / 4) % 900;
  my $p = priority($waited, $tier);
  my $e = wait_estimate($tick % 40 + 1, 1 + $s % 7, 180);
  $h = ($h * 31 + $p + minutes($e)) % 1000003;
}
print "$h\n";
