# Charging rules written as arithmetic in text ("(mins + 5) / 6 * 6 * rate / 60 + conn"), worked out for many calls by a recursive descent parser: ParseExpr, ParseTerm and ParseFactor share a global position, read characters with Mid, skip blanks, and look the call's figures up by name.
use strict;
use warnings;

my ($src, $pos) = ("", 0);
my @var_names = qw(mins rate conn band);
my @var_values = (0, 0, 0, 0);

sub skip_blanks {
  while ($pos < length($src)) {
    last if substr($src, $pos, 1) ne " ";
    $pos++;
  }
}

sub lookup {
  my ($name) = @_;
  for my $i (0 .. $#var_names) {
    return $var_values[$i] if $var_names[$i] eq $name;
  }
  return 0;
}

sub parse_expr {
  my $v = parse_term();
  while (1) {
    skip_blanks();
    my $op = substr($src, $pos, 1);
    if ($op eq "+") {
      $pos++;
      $v = $v + parse_term();
    } elsif ($op eq "-") {
      $pos++;
      $v = $v - parse_term();
    } else {
      last;
    }
  }
  return $v;
}

sub parse_term {
  my $v = parse_factor();
  while (1) {
    skip_blanks();
    my $op = substr($src, $pos, 1);
    if ($op eq "*") {
      $pos++;
      $v = $v * parse_factor();
    } elsif ($op eq "/") {
      $pos++;
      my $d = parse_factor();
      $v = $d == 0 ? 0 : int($v / $d);
    } elsif ($op eq "%") {
      $pos++;
      my $d = parse_factor();
      $v = $d == 0 ? 0 : $v % $d;
    } else {
      last;
    }
  }
  return $v;
}

sub parse_factor {
  skip_blanks();
  my $c = substr($src, $pos, 1);
  my $v;
  if ($c eq "(") {
    $pos++;
    $v = parse_expr();
    skip_blanks();
    $pos++;
  } elsif ($c ge "0" && $c le "9") {
    $v = 0;
    while ($pos < length($src)) {
      $c = substr($src, $pos, 1);
      last if $c lt "0" || $c gt "9";
      $v = $v * 10 + $c;
      $pos++;
    }
  } else {
    my $start = $pos;
    while ($pos < length($src)) {
      $c = substr($src, $pos, 1);
      last if $c lt "a" || $c gt "z";
      $pos++;
    }
    $v = lookup(substr($src, $start, $pos - $start));
  }
  return $v;
}

sub evaluate {
  ($src) = @_;
  $pos = 0;
  return parse_expr();
}

my @rules = ("12+3*(4-1)",
  "mins * rate + conn",
  "(mins + 5) / 6 * 6 * rate / 60 + conn",
  "mins * rate - mins / 10 * (rate / 4)",
  "((mins - 1) / 60 + 1) * 100 % 7 + rate * (3 + 4 * 2)",
  "band * 100 + (mins % 60) * (rate + band) / 3",
  "conn + (mins * (rate + 2 * band)) % 1000 / 10",
  "(rate - band) * (mins - conn % 10) / 2");
my ($seed, $h, $total) = (3, 0, 0);
for my $i (1 .. 3000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  $var_values[0] = $seed % 120 + 11;
  $var_values[1] = int($seed / 7) % 50 + 4;
  $var_values[2] = int($seed / 11) % 100;
  $var_values[3] = $i % 4;
  for my $rule (@rules) {
    my $v = evaluate($rule);
    $total += $v;
    $h = ($h * 31 + abs($v) % 100000) % 1000003;
  }
}
print "$h $total\n";
