# Counts the key sequences a menu accepts, walking the digit tree by recursion: a key repeated is dropped, a neighbour key counts double, and the sum must fall right.
use strict;
use warnings;

sub walk {
  my ($depth, $prev, $sum) = @_;
  if ($depth == 0) {
    if ($sum % 7 == 3) {
      return 1;
    } else {
      return 0;
    }
  } else {
    my $total = 0;
    for my $d (0 .. 9) {
      if ($d != $prev) {
        if ($d == $prev + 1 || $d == $prev - 1) {
          $total += walk($depth - 1, $d, $sum + $d * 2);
        } else {
          $total += walk($depth - 1, $d, $sum + $d);
        }
      }
    }
    return $total;
  }
}

my $h = 0;
for my $first (1 .. 9) {
  my $count = walk(6, $first, $first);
  $h = ($h * 31 + $count) % 1000003;
}
print "$h\n";
