# A DTMF detector: each keyed digit is synthesized as a block of samples of its two tones with Sin (with line noise and some blocks silent or single-tone), the powers at the eight DTMF frequencies are found by the Goertzel recursion with coefficients from Cos, and the key is decided per block from the strongest row and column, their twist and their lead over the rest.
use strict;
use warnings;

use constant { RATE => 8000, N => 205, PI => 3.14159265358979 };
my @freqs = (697, 770, 852, 941, 1209, 1336, 1477, 1633);
my $keys = "123A456B789C*0#D";
my (@coeff, @power, @x);
my $seed = 5;

sub synthesize {
  my ($row_f, $col_f, $amp_r, $amp_c) = @_;
  my $wr = 2 * PI * $row_f / RATE;
  my $wc = 2 * PI * $col_f / RATE;
  for my $i (0 .. N - 1) {
    $seed = ($seed * 1103 + 12345) % 65536;
    $x[$i] = $amp_r * sin($wr * $i) + $amp_c * sin($wc * $i) + (($seed % 200) - 100) / 800;
  }
}

sub goertzel {
  for my $f (0 .. 7) {
    my $c = $coeff[$f];
    my ($s1, $s2) = (0, 0);
    for my $v (@x) {
      my $s0 = $v + $c * $s1 - $s2;
      $s2 = $s1;
      $s1 = $s0;
    }
    $power[$f] = $s1 * $s1 + $s2 * $s2 - $c * $s1 * $s2;
  }
}

sub strongest {
  my ($first) = @_;
  my $best = $first;
  for my $f ($first + 1 .. $first + 3) {
    $best = $f if $power[$f] > $power[$best];
  }
  return $best;
}

sub decide {
  goertzel();
  my $r = strongest(0);
  my $c = strongest(4);
  my ($pr, $pc) = ($power[$r], $power[$c]);
  my $ok = $pr > 400 && $pc > 400 && $pr < $pc * 4 && $pc < $pr * 6;
  for my $f (0 .. 7) {
    if ($f != $r && $f != $c) {
      $ok = 0 if $power[$f] * 8 > $pr || $power[$f] * 8 > $pc;
    }
  }
  return $ok ? $r * 4 + ($c - 4) : -1;
}

for my $k (0 .. 7) {
  $coeff[$k] = 2 * cos(2 * PI * $freqs[$k] / RATE);
}
my ($good, $wrong, $silent, $h) = (0, 0, 0, 0);
for my $blk (1 .. 3000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $want = $seed % 16;
  my $kind = int($seed / 16) % 10;
  my $amp_r = 0.5 + ($seed % 7) / 20;
  my $amp_c = 0.6 + ($seed % 5) / 20;
  ($amp_r, $amp_c) = (0, 0) if $kind == 0;
  $amp_c = 0 if $kind == 1;
  my $row = int($want / 4);
  my $col = 4 + $want % 4;
  synthesize($freqs[$row], $freqs[$col], $amp_r, $amp_c);
  my $got = decide();
  if ($got < 0) {
    $silent++;
  } elsif ($got == $want) {
    $good++;
  } else {
    $wrong++;
  }
  $h = ($h * 31 + ord(substr($keys, $got, 1))) % 1000003 if $got >= 0;
  $h = ($h * 7 + int($power[$row]) + int($power[$col])) % 1000003;
}
print "$good $wrong $silent $h\n";
