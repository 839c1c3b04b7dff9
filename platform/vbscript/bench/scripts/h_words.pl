# Prompt texts for amounts: numbers 0..999999 spoken as words ("one hundred twenty three thousand ...") from arrays of words, shown padded with Space, and prompt templates filled field by field, each "{name}" found with InStr and put in with Replace.
use strict;
use warnings;

my @ones = qw(zero one two three four five six seven eight nine ten
  eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen);
my @tens = ("", "", qw(twenty thirty forty fifty sixty seventy eighty ninety));
my @field_names = qw(name amount calls queue);
my @field_values = ("", "", "", "");
my @templates = ("Hello {name}, your balance is {amount} pounds.",
  "{name}, you have {calls} new messages. Press one to hear them.",
  "There are {calls} callers ahead of you in the {queue} queue, {name}.",
  "You owe {amount} pounds. To pay {amount} pounds now, press two.");

sub trim {
  my ($s) = @_;
  $s =~ s/^\s+//;
  $s =~ s/\s+$//;
  return $s;
}

sub below_thousand {
  my ($n) = @_;
  my $s = "";
  my $r = $n % 100;
  $s = $ones[int($n / 100)] . " hundred" if $n >= 100;
  if ($r >= 20) {
    $s .= " " . $tens[int($r / 10)];
    $s .= " " . $ones[$r % 10] if $r % 10 > 0;
  } elsif ($r > 0) {
    $s .= " " . $ones[$r];
  }
  return trim($s);
}

sub speak {
  my ($n) = @_;
  return "zero" if $n == 0;
  my $s = "";
  $s = below_thousand(int($n / 1000)) . " thousand" if $n >= 1000;
  $s .= " " . below_thousand($n % 1000) if $n % 1000 > 0;
  return trim($s);
}

sub field_value {
  my ($key) = @_;
  for my $i (0 .. $#field_names) {
    return $field_values[$i] if $field_names[$i] eq $key;
  }
  return "";
}

sub fill {
  my ($s) = @_;
  my $p = index($s, "{");
  while ($p >= 0) {
    my $q = index($s, "}", $p);
    my $key = substr($s, $p + 1, $q - $p - 1);
    my $value = field_value($key);
    $s =~ s/\{\Q$key\E\}/$value/g;
    $p = index($s, "{");
  }
  return $s;
}

sub capital {
  my ($s) = @_;
  return uc(substr($s, 0, 1)) . substr($s, 1);
}

my @names = qw(Alice Bob Carol Dev Erin Farid Grace);
my $h = 0;
my $seed = 7;
for my $i (1 .. 20000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $n = ($seed * 15 + $i) % 1000000;
  $n = $n % 1000 if $i % 5 == 0;
  my $words = speak($n);
  my $line = (" " x (12 - length($n))) . $n . "  " . capital($words);
  $field_values[0] = $names[$i % 7];
  $field_values[1] = $words;
  $field_values[2] = speak($i % 40);
  $field_values[3] = trim(substr("sales   billing support ", ($i % 3) * 8, 8));
  my $text = fill($templates[$i % 4]);
  my $spaces = ($text =~ tr/ //);
  $h = ($h * 31 + length($line) + length($text) * 7 + index($text, "thousand") + 1 + $spaces) % 1000003;
}
print "$h\n";
