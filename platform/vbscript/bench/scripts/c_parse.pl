# Keyed-in sums of digits with + - * and brackets, made up by a recursive generator, then parsed by recursive descent and worked out modulo 10007.
use strict;
use warnings;

my ($src, $pos, $seed) = ("", 0, 1);

sub rand_below {
  my ($n) = @_;
  $seed = ($seed * 1103 + 12345) % 65536;
  return int($seed / 16) % $n;
}

sub gen {
  my ($depth) = @_;
  my $k = rand_below(10);
  if ($depth == 0 || $k < 2) {
    return "" . rand_below(1000);
  } elsif ($k < 3) {
    return "(" . gen($depth - 1) . ")";
  } else {
    my $left = gen($depth - 1);
    my $op = substr("+-*", rand_below(3), 1);
    my $right = gen($depth - 1);
    return $left . $op . $right;
  }
}

sub parse_expr {
  my $v = parse_term();
  while ($pos < length($src)) {
    my $c = substr($src, $pos, 1);
    if ($c eq "+") {
      $pos++;
      $v = ($v + parse_term()) % 10007;
    } elsif ($c eq "-") {
      $pos++;
      $v = ($v - parse_term() + 10007) % 10007;
    } else {
      last;
    }
  }
  return $v;
}

sub parse_term {
  my $v = parse_factor();
  while ($pos < length($src)) {
    last if substr($src, $pos, 1) ne "*";
    $pos++;
    $v = ($v * parse_factor()) % 10007;
  }
  return $v;
}

sub parse_factor {
  my $v;
  if (substr($src, $pos, 1) eq "(") {
    $pos++;
    $v = parse_expr();
    $pos++;
  } else {
    $v = 0;
    while ($pos < length($src)) {
      my $c = substr($src, $pos, 1);
      last if $c lt "0" || $c gt "9";
      $v = $v * 10 + ord($c) - 48;
      $pos++;
    }
  }
  return $v;
}

my @exprs = map { gen(8) } 1 .. 300;
my $h = 0;
for my $round (1 .. 20) {
  for my $e (@exprs) {
    $src = $e;
    $pos = 0;
    $h = ($h * 31 + parse_expr() + $round) % 1000003;
  }
}
print "$h\n";
