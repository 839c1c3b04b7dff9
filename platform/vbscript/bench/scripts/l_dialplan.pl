# A dialling plan checked by recursion: each dialled string is matched against patterns such as "0[1-9]XXXXXXXX", "*7X#" and "9[0-8]." by a recursive Match(pattern, pi, number, ni) that backtracks over "." (one or more of anything), with X any digit, Z any of 1-9, N any of 2-9 and [..] a class of digits and ranges; the first rule matching each number routes it, and every rule's matches are counted.
use strict;
use warnings;

my @plan = ("112", "999", "0[1-9]XXXXXXXX", "00Z.", "*7X#", "*[2-69]X#", "*X*XX#", "[1-4]XXX",
  "9[0-8].", "0800.", "N.5", "Z.[05]#", "[5-8]X.X", "X.");
my @hits = (0) x @plan;
my $digits = "0123456789";

sub in_class {
  my ($cls, $d) = @_;
  my $k = 1;
  while ($k <= length($cls)) {
    my $c = substr($cls, $k - 1, 1);
    if ($k + 2 <= length($cls) && substr($cls, $k, 1) eq "-") {
      return 1 if $d ge $c && $d le substr($cls, $k + 1, 1);
      $k += 3;
    } else {
      return 1 if $d eq $c;
      $k += 1;
    }
  }
  return 0;
}

sub match {
  my ($pattern, $pi, $number, $ni) = @_;
  return $ni > length($number) if $pi > length($pattern);
  my $c = substr($pattern, $pi - 1, 1);
  if ($c eq ".") {
    for my $k ($ni + 1 .. length($number) + 1) {
      return 1 if match($pattern, $pi + 1, $number, $k);
    }
    return 0;
  }
  return 0 if $ni > length($number);
  my $d = substr($number, $ni - 1, 1);
  if ($c eq "[") {
    my $q = index($pattern, "]", $pi - 1) + 1;
    return match($pattern, $q + 1, $number, $ni + 1) if in_class(substr($pattern, $pi, $q - $pi - 1), $d);
  } elsif ($c eq "X") {
    return match($pattern, $pi + 1, $number, $ni + 1) if $d ge "0" && $d le "9";
  } elsif ($c eq "Z") {
    return match($pattern, $pi + 1, $number, $ni + 1) if $d ge "1" && $d le "9";
  } elsif ($c eq "N") {
    return match($pattern, $pi + 1, $number, $ni + 1) if $d ge "2" && $d le "9";
  } elsif ($c eq $d) {
    return match($pattern, $pi + 1, $number, $ni + 1);
  }
  return 0;
}

my $seed = 3;

sub next_random {
  my ($n) = @_;
  $seed = ($seed * 1103 + 12345) % 65536;
  return int($seed / 16) % $n;
}

sub random_digits {
  my ($n) = @_;
  my $s = "";
  $s .= substr($digits, next_random(10), 1) for 1 .. $n;
  return $s;
}

sub make_number {
  my $kind = next_random(8);
  return "0" . random_digits(10) if $kind == 0;
  return "*" . random_digits(2) . "#" if $kind == 1;
  return "9" . random_digits(next_random(7) + 4) if $kind == 2;
  return random_digits(4) if $kind == 3;
  return "00" . random_digits(next_random(6) + 7) if $kind == 4;
  return random_digits(next_random(9) + 3) . "#" if $kind == 5;
  return "*" . random_digits(1) . "*" . random_digits(2) . "#" if $kind == 6;
  return random_digits(next_random(12) + 1);
}

my ($h, $unrouted) = (0, 0);
for my $i (1 .. 20000) {
  my $number = make_number();
  my $first = -1;
  for my $j (0 .. $#plan) {
    if (match($plan[$j], 1, $number, 1)) {
      $hits[$j]++;
      $first = $j if $first < 0;
    }
  }
  $unrouted++ if $first < 0;
  $h = ($h * 31 + $first + 2 + length($number)) % 1000003;
}
$h = ($h * 31 + $hits[$_]) % 1000003 for 0 .. $#plan;
print "$unrouted $h\n";
