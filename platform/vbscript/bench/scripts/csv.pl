# A CSV field parser: customer rows with padded fields are split, trimmed and
# normalised (names as "LAST, First", cities in lower case, amounts in cents),
# then joined again as pipe-separated lines.
use strict;
use warnings;

sub parse_row {
  my ($line) = @_;
  my @f = split(/,/, $line, -1);
  for my $i (0 .. $#f) {
    $f[$i] =~ s/^ +| +$//g;
  }
  my $name = $f[1];
  my $sp = index($name, " ");
  my $first = substr($name, 0, $sp);
  my $last = substr($name, $sp + 1);
  $first = uc(substr($first, 0, 1)) . lc(substr($first, 1));
  $last =~ s/'//g;
  $last = uc($last);
  $f[1] = $last . ", " . $first;
  $f[2] = lc($f[2]);
  $f[3] =~ s/\.//g;
  if (length($f[4]) == 0) { $f[4] = "N"; }
  return join("|", @f);
}

my @firsts = split(/,/, "anna,BOB,carla,Dev,eric,fay,gus,hana");
my @lasts = split(/,/, "smith,o'neil,jones,van dyke,li,garcia");
my @cities = split(/,/, "Leeds,YORK,Bath,hull,Ely");
my @rows;
my $seed = 3;
for my $i (0 .. 199) {
  $seed = ($seed * 73 + 41) % 10007;
  $rows[$i] = " " . (1000 + $i) . " , " . $firsts[$seed % 8] . " " . $lasts[$seed % 6] . ",  " .
    $cities[$seed % 5] . " ," . ($seed % 500) . "." . substr("0" . ($seed % 100), -2) . ", " .
    substr("Y N", $seed % 3, 1);
}
my $check = 0;
for my $pass (1 .. 300) {
  for my $i (0 .. 199) {
    my $s = parse_row($rows[$i]);
    $check = ($check * 7 + length($s) + (index($s, "|") + 1) + (index($s, ", ") + 1)) % 1000003;
  }
}
print parse_row($rows[7]) . " " . $check . "\n";
