# Voicemail boxes: a hash of box number to a hash of message id to length; messages are left (refused when the box is full), listened to (flagged in a hash of heard ids), heard ones deleted and emptied boxes closed, and every so often each box's messages and seconds are counted through keys and values.
use strict;
use warnings;

use constant BOX_LIMIT => 12;
my (%boxes, %heard);
my ($seed, $next_id, $refused, $listened, $listen_secs, $deleted, $closed, $h) = (11, 0, 0, 0, 0, 0, 0, 0);
for my $step (1 .. 400000) {
  $seed = ($seed * 1229 + 7) % 65536;
  my $box = 2000 + int($seed / 16) % 250;
  my $op = $seed % 10;
  if ($op < 5) {
    $boxes{$box} = {} unless exists $boxes{$box};
    my $msgs = $boxes{$box};
    if (keys(%$msgs) >= BOX_LIMIT) {
      $refused++;
    } else {
      $next_id++;
      $msgs->{$next_id} = 5 + int($seed / 4) % 115;
    }
  } elsif ($op < 8) {
    if (exists $boxes{$box}) {
      my $msgs = $boxes{$box};
      for my $id (keys %$msgs) {
        if (!exists $heard{$id}) {
          $heard{$id} = 1;
          $listened++;
          $listen_secs += $msgs->{$id};
        }
      }
    }
  } elsif (exists $boxes{$box}) {
    my $msgs = $boxes{$box};
    for my $id (keys %$msgs) {
      if (exists $heard{$id}) {
        delete $msgs->{$id};
        delete $heard{$id};
        $deleted++;
      }
    }
    if (!%$msgs) {
      delete $boxes{$box};
      $closed++;
    }
  }
  if ($step % 2000 == 0) {
    for my $bx (keys %boxes) {
      my $msgs = $boxes{$bx};
      my $total = 0;
      $total += $_ for values %$msgs;
      $h = ($h + $bx * keys(%$msgs) + $total) % 1000003;
    }
  }
}
print join(" ", $refused, $listened, $listen_secs, $deleted, $closed, scalar(keys %boxes), scalar(keys %heard), $h), "\n";
