# An audio level meter on a line: blocks of samples made by a tone oscillator recursion plus noise, passed through a biquad low-pass filter, scaled by an automatic gain control that follows the block's RMS level in dB towards a target with attack and decay constants, and metered as RMS and peak in dB (Sqr, Log, ^), with clipped samples counted.
use strict;
use warnings;
use POSIX qw(floor);

use constant BLOCK_SIZE => 160;
use constant TARGET => -18;
use constant ATTACK => 0.5;
use constant DECAY => 0.05;

my @buf = (0) x BLOCK_SIZE;
my ($b0, $b1, $b2, $a1, $a2);
my ($x1, $x2, $o1, $o2) = (0, 0, 0, 0);
my ($gain, $clipped, $seed) = (1, 0, 9);

sub low_pass_setup {
  my ($cutoff, $rate) = @_;
  my $w = 2 * 3.14159265358979 * $cutoff / $rate;
  my $cw = cos($w);
  my $alpha = sin($w) / (2 * 0.7071);
  my $a0 = 1 + $alpha;
  $b0 = (1 - $cw) / 2 / $a0;
  $b1 = (1 - $cw) / $a0;
  $b2 = $b0;
  $a1 = -2 * $cw / $a0;
  $a2 = (1 - $alpha) / $a0;
}

sub make_block {
  my ($amp, $freq, $rate) = @_;
  my $c2 = 2 * cos(2 * 3.14159265358979 * $freq / $rate);
  my $y1 = sin(2 * 3.14159265358979 * $freq / $rate);
  my $y2 = 0;
  for my $k (0 .. BLOCK_SIZE - 1) {
    $seed = ($seed * 1103 + 12345) % 65536;
    my $noise = ($seed / 65536 - 0.5) * 400;
    $buf[$k] = $amp * $y1 + $noise;
    my $y0 = $c2 * $y1 - $y2;
    $y2 = $y1;
    $y1 = $y0;
  }
}

sub filter_block {
  for my $k (0 .. BLOCK_SIZE - 1) {
    my $s = $buf[$k];
    my $o = $b0 * $s + $b1 * $x1 + $b2 * $x2 - $a1 * $o1 - $a2 * $o2;
    $x2 = $x1;
    $x1 = $s;
    $o2 = $o1;
    $o1 = $o;
    $buf[$k] = $o;
  }
}

sub to_db {
  my ($level) = @_;
  $level = 1 if $level < 1;
  return 20 * log($level / 32768) / log(10);
}

sub meter_block {
  my ($sum, $peak) = (0, 0);
  for my $k (0 .. BLOCK_SIZE - 1) {
    my $v = $buf[$k] * $gain;
    if ($v > 32767) {
      $v = 32767;
      $clipped++;
    } elsif ($v < -32768) {
      $v = -32768;
      $clipped++;
    }
    $sum += $v * $v;
    $peak = abs($v) if abs($v) > $peak;
  }
  return (to_db(sqrt($sum / BLOCK_SIZE)), to_db($peak));
}

sub adjust_gain {
  my ($level_db) = @_;
  my $err = TARGET - $level_db;
  my $wanted = 10 ** ($err / 20);
  if ($err < 0) {
    $gain = $gain * (1 + ATTACK * ($wanted - 1));
  } else {
    $gain = $gain * (1 + DECAY * ($wanted - 1));
  }
  $gain = 0.05 if $gain < 0.05;
  $gain = 20 if $gain > 20;
}

low_pass_setup(3400, 8000);
my ($h, $loud) = (0, 0);
for my $blk (1 .. 6000) {
  my $amp = (($blk * 37) % 23) * 1500;
  $amp = 0 if $blk % 11 == 0;
  my $freq = 300 + ($blk * 53) % 3000;
  make_block($amp, $freq, 8000);
  filter_block();
  my ($rms, $peak_db) = meter_block();
  adjust_gain($rms);
  $loud++ if $peak_db > -6;
  $h = ($h * 31 + floor($rms * 10 + 2000) + floor($peak_db * 10 + 2000) * 3 + floor($gain * 1000)) % 1000003;
}
print "$clipped $loud $h\n";
