# PINs a caller can key by moving to a neighbouring key each time: a recursive sub builds each PIN's text digit by digit from a keypad adjacency table and counts and hashes the complete ones; then account tokens checked by a recursive modular power.
use strict;
use warnings;
no warnings 'recursion';

my @neighbours = ("8", "24", "135", "26", "157", "2468", "359", "48", "5790", "68");
my ($count, $h);

sub extend {
  my ($pin, $last, $left) = @_;
  if ($left == 0) {
    $count++;
    $h = ($h * 31 + substr($pin, -4)) % 1000003;
    return;
  }
  my $nb = $neighbours[$last];
  for my $k (0 .. length($nb) - 1) {
    my $d = substr($nb, $k, 1);
    extend($pin . $d, $d + 0, $left - 1);
  }
}

sub powmod {
  my ($b, $e, $m) = @_;
  if ($e == 0) {
    return 1;
  } elsif ($e % 2 == 0) {
    my $t = powmod($b, int($e / 2), $m);
    return ($t * $t) % $m;
  } else {
    return ($b * powmod($b, $e - 1, $m)) % $m;
  }
}

my $total = 0;
for my $length (4 .. 10) {
  for my $first (0 .. 9) {
    $count = 0; $h = 0;
    extend("$first", $first, $length - 1);
    $total = ($total * 7 + $count * 13 + $h) % 1000003;
  }
}
my $th = 0;
for my $acct (1 .. 60000) {
  my $tok = powmod($acct % 30011, 1000 + $acct % 977, 30011);
  $th = ($th * 17 + $tok) % 1000003;
}
print "$total $th\n";
