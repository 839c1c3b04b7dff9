# A word-pair index: words drawn from a vocabulary, each word and each pair of
# neighbouring words counted in dictionaries, then a list of queries looked up
# and the tables walked through their keys and items.
use strict;
use warnings;
my @syl = split(/ /, "ka lo mi re su ta ne po");
my @vocab;
for my $i (0 .. 59) {
  $vocab[$i] = $syl[$i % 8] . $syl[int($i / 8) % 8] . $syl[($i * 3) % 7];
}

my (%words, %pairs);
my ($seed, $prev) = (11, "");
for my $i (1 .. 400000) {
  $seed = ($seed * 109 + 89) % 32749;
  my $w = $vocab[$seed % 60];
  if (exists $words{$w}) {
    $words{$w} = $words{$w} + 1;
  } else {
    $words{$w} = 1;
  }
  if ($prev ne "") {
    my $key = $prev . " " . $w;
    if (exists $pairs{$key}) {
      $pairs{$key} = $pairs{$key} + 1;
    } else {
      $pairs{$key} = 1;
    }
  }
  $prev = $w;
}

my ($hits, $check) = (0, 0);
for my $i (0 .. 199999) {
  my ($a, $b) = ($vocab[$i % 60], $vocab[($i * 7) % 60]);
  my $key = $a . " " . $b;
  if (exists $pairs{$key}) {
    $hits = $hits + 1;
    $check = ($check + $pairs{$key} * $words{$a}) % 1000003;
  }
}

my @keys = keys %pairs;
my @items = values %pairs;
for my $i (0 .. $#keys) {
  $check = ($check + length($keys[$i]) * $items[$i]) % 1000003;
}
@keys = keys %words;
for my $i (0 .. $#keys) {
  $check = ($check + $words{$keys[$i]} * length($keys[$i])) % 1000003;
}
print scalar(keys %words) . " " . scalar(keys %pairs) . " $hits $check\n";
