# A cache of caller look-ups: each incoming number (text) is looked up in a Dictionary of cached entries holding its slot, a hit refreshes the slot's stamp in a recency array, a miss works out the caller's profile digit by digit and, when the cache is full, evicts the least recently used slot found by scanning the stamps (Remove, then Add); hits, misses and the profiles are counted and hashed.
use strict;
use warnings;

use constant { SLOTS => 48, CALLERS => 600 };
my (@slot_key, @slot_value);
my @stamp = (0) x SLOTS;

sub profile {
  my ($number) = @_;
  my $t = 0;
  for my $k (0 .. length($number) - 1) {
    $t = ($t * 7 + ord(substr($number, $k, 1)) - 48) % 9973;
  }
  return $t;
}

sub oldest_slot {
  my $best = 0;
  for my $k (1 .. SLOTS - 1) {
    $best = $k if $stamp[$k] < $stamp[$best];
  }
  return $best;
}

my %cache;
my @numbers = map { "0161" . (4000000 + $_ * 3571) } 0 .. CALLERS - 1;
my ($seed, $hits, $misses, $h) = (21, 0, 0, 0);
for my $tick (1 .. 300000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $pick;
  if ($seed % 8 < 5) {
    $pick = int($seed / 8) % 40;
  } else {
    $pick = int($seed / 8) % CALLERS;
  }
  my $key = $numbers[$pick];
  my $slot;
  if (exists $cache{$key}) {
    $hits++;
    $slot = $cache{$key};
  } else {
    $misses++;
    if (scalar(keys %cache) < SLOTS) {
      $slot = scalar(keys %cache);
    } else {
      $slot = oldest_slot();
      delete $cache{$slot_key[$slot]};
    }
    $cache{$key} = $slot;
    $slot_key[$slot] = $key;
    $slot_value[$slot] = profile($key);
  }
  $stamp[$slot] = $tick;
  $h = ($h * 31 + $slot_value[$slot]) % 1000003;
}
print "$hits $misses " . scalar(keys %cache) . " $h\n";
