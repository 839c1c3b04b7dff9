# N-queens by recursive backtracking: counts the solutions for boards of 4 to 11
# and the squares tried on the way.
use strict;
use warnings;
our ($n, $tried) = (0, 0);
our @cols = (0) x 32;
our @diag_a = (0) x 32;
our @diag_b = (0) x 32;

sub place {
  my ($row) = @_;
  if ($row == $n) {
    return 1;
  } else {
    my $count = 0;
    for my $c (0 .. $n - 1) {
      $tried = $tried + 1;
      if ($cols[$c] == 0) {
        if ($diag_a[$row + $c] == 0 && $diag_b[$row - $c + $n] == 0) {
          $cols[$c] = 1; $diag_a[$row + $c] = 1; $diag_b[$row - $c + $n] = 1;
          $count = $count + place($row + 1);
          $cols[$c] = 0; $diag_a[$row + $c] = 0; $diag_b[$row - $c + $n] = 0;
        }
      }
    }
    return $count;
  }
}

my $total = 0;
for my $size (4 .. 11) {
  $n = $size;
  my $solutions = place(0);
  $total = $total * 10 + $solutions % 10;
  $total = $total % 1000003;
}
print "$total $tried\n";
