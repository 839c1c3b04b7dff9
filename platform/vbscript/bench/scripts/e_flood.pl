# Free seats of a contact centre floor grouped into teams: a recursive flood over a grid of busy and free seats finds each group of neighbouring free seats, its size and its leftmost column, floor after floor.
use strict;
my ($W, $H) = (30, 20);
my @seat;
my $min_x;

sub flood {
  my ($x, $y) = @_;
  return 0 if $seat[$x][$y] != 0;
  $seat[$x][$y] = 2;
  $min_x = $x if $x < $min_x;
  my $n = 1 + flood($x + 1, $y) + flood($x - 1, $y);
  $n = $n + flood($x, $y + 1) + flood($x, $y - 1);
  return $n;
}

sub floor_of {
  my ($seed) = @_;
  my $s = $seed;
  for my $x (0 .. $W + 1) {
    for my $y (0 .. $H + 1) {
      if ($x == 0 || $y == 0 || $x == $W + 1 || $y == $H + 1) {
        $seat[$x][$y] = 1;
      } else {
        $s = ($s * 1103 + 12345) % 65536;
        $seat[$x][$y] = int($s / 8) % 100 < 42 ? 1 : 0;
      }
    }
  }
  my ($groups, $largest, $h) = (0, 0, 0);
  for my $y (1 .. $H) {
    for my $x (1 .. $W) {
      if ($seat[$x][$y] == 0) {
        $min_x = $x;
        my $size = flood($x, $y);
        $groups++;
        $largest = $size if $size > $largest;
        $h = ($h * 31 + $size * 37 + $min_x) % 1000003;
      }
    }
  }
  return ($h + $groups * 101 + $largest) % 1000003;
}

my $total = 0;
for my $f (1 .. 600) {
  $total = ($total * 7 + floor_of($f)) % 1000003;
}
print "$total\n";
