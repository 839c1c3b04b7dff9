# Prompt templates filled in: each {name}, {amount} and {date} field found by scanning with InStr and Mid and put in with Replace, amounts spoken as pounds and pence in words, callers' names trimmed and recased with UCase and LCase, a receipt line padded with String and Space, and every filled prompt wrapped to 40 columns at word breaks.
use strict;
use warnings;

my @ones = qw(zero one two three four five six seven eight nine ten
  eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen);
my @tens = ("", "", qw(twenty thirty forty fifty sixty seventy eighty ninety));
my @months = qw(January February March April May June July August September October November December);
my @templates = ("Good morning {Name}. Your payment of {amount} was received on {date} and your account is now up to date.",
  "{NAME}, we could not take {amount} on {date}. Please call us back or press one to pay {amount} now.",
  "Thank you {name}. A refund of {Amount} will reach your card within five working days of {date}.",
  "Your next bill of {amount} is due on {DATE}. To hear it again press star, {name}.");
my @raw_names = ("  aLIce ", "BOB", " carol", "dEv  ", "  ERIN  ", "farid", " Grace ", "heNRY");

sub trim {
  my ($s) = @_;
  $s =~ s/^ +//;
  $s =~ s/ +$//;
  return $s;
}

sub words {
  my ($n) = @_;
  my $s = "";
  if ($n >= 1000) {
    $s = words(int($n / 1000)) . " thousand";
    $n = $n % 1000;
    return $s if $n == 0;
  }
  if ($n >= 100) {
    $s = $s . " " . $ones[int($n / 100)] . " hundred";
    $n = $n % 100;
    $s = $s . " and" if $n > 0;
  }
  if ($n >= 20) {
    $s = $s . " " . $tens[int($n / 10)];
    $s = $s . "-" . $ones[$n % 10] if $n % 10 > 0;
  } elsif ($n > 0 || $s eq "") {
    $s = $s . " " . $ones[$n];
  }
  return trim($s);
}

sub spoken_amount {
  my ($pence) = @_;
  my $pounds = int($pence / 100);
  my $p = $pence % 100;
  my $s = words($pounds) . " pound";
  $s .= "s" if $pounds != 1;
  $s .= " and " . words($p) . " pence" if $p > 0;
  return $s;
}

sub ordinal {
  my ($d) = @_;
  my $suffix = "th";
  $suffix = "st" if $d % 10 == 1 && $d != 11;
  $suffix = "nd" if $d % 10 == 2 && $d != 12;
  $suffix = "rd" if $d % 10 == 3 && $d != 13;
  return $d . $suffix;
}

sub proper_name {
  my $t = trim($_[0]);
  return uc(substr($t, 0, 1)) . lc(substr($t, 1));
}

sub fill {
  my ($tpl, $name, $amount, $date) = @_;
  my $s = $tpl;
  my $p = index($s, "{");
  while ($p >= 0) {
    my $q = index($s, "}", $p);
    my $field = substr($s, $p, $q - $p + 1);
    my $key = lc($field);
    my $value = $key eq "{name}" ? $name : $key eq "{amount}" ? $amount : $key eq "{date}" ? $date : "";
    $s =~ s/\Q$field\E/$value/g;
    $p = index($s, "{", $p + length($value));
  }
  return $s;
}

sub wrap {
  my ($text, $width) = @_;
  my ($s, $h, $lines) = ($text, 0, 0);
  while (length($s) > $width) {
    my $cut = rindex($s, " ", $width);
    my $line = substr($s, 0, $cut);
    $s = substr($s, $cut + 1);
    $line = $line . (" " x ($width - length($line))) . "|";
    $h = ($h * 7 + length(trim($line)) + ord($line)) % 1000003;
    $lines++;
  }
  return (($h * 7 + length($s)) % 1000003, $lines + 1);
}

my ($h, $seed) = (0, 11);
for my $i (1 .. 12000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $pence = ($seed * 7 + $i) % 250000;
  $pence = $pence % 100 if $i % 6 == 0;
  my $day = $seed % 28 + 1;
  my $month = int($seed / 28) % 12;
  my $name = proper_name($raw_names[$i % 8]);
  my $amount = spoken_amount($pence);
  my $date = "the " . ordinal($day) . " of " . $months[$month];
  my $text = fill($templates[$i % 4], $name, $amount, $date);
  my ($w, $lines) = wrap($text, 40);
  my $receipt = substr(uc($name) . " " . ("." x 20), 0, 20) .
    substr((" " x 10) . int($pence / 100) . "." . substr("0" . ($pence % 100), -2), -10);
  (my $undotted = $receipt) =~ tr/.//d;
  $h = ($h * 31 + $w + $lines * 101 + length($text) + index($text, "pence") + 1 + length($undotted)) % 1000003;
}
print "$h\n";
