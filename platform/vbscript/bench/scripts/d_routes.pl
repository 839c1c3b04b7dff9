# Call routing by longest dialled prefix: a dictionary of prefix routes is tried from the longest prefix down, calls and minutes are counted per route in dictionaries keyed by the route's name, routes are withdrawn and restored, and the totals are walked through the keys and values.
use strict;
use warnings;
my (%routes, %calls, %mins);
for my $i (1 .. 600) {
  my $pre = substr(10000 + ($i * 7919) % 90000, 0, $i % 4 + 2);
  $routes{$pre} = "R" . ($i % 37) unless exists $routes{$pre};
}
my ($s, $h, $held, $heldRoute) = (11, 0, "", undef);
for my $i (1 .. 300000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $num = (10000 + $s) . (($s * 7) % 1000);
  my $route = "LOCAL";
  for (my $k = 6; $k >= 2; $k--) {
    my $p = substr($num, 0, $k);
    if (exists $routes{$p}) {
      $route = $routes{$p};
      last;
    }
  }
  if (exists $calls{$route}) {
    $calls{$route}++;
    $mins{$route} += $s % 600;
  } else {
    $calls{$route} = 1;
    $mins{$route} = $s % 600;
  }
  if ($i % 500 == 0) {
    $routes{$held} = $heldRoute if $held ne "";
    $held = substr($num, 0, 3);
    if (exists $routes{$held}) {
      $heldRoute = delete $routes{$held};
    } else {
      $held = "";
    }
    $route = "R" . (int($i / 500) % 37);
    if (exists $calls{$route}) {
      $h = ($h * 31 + $calls{$route} + $mins{$route}) % 1000003;
      delete $calls{$route};
      delete $mins{$route};
    }
    $h = ($h * 31 + scalar(keys %calls) + scalar(keys %routes)) % 1000003;
  }
}
while (my ($key, $n) = each %calls) {
  $h = ($h + length($key) * $n + $mins{$key} * ord(substr($key, -1))) % 1000003;
}
print "$h\n";
