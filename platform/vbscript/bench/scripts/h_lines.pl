# Thirty phone lines served together: each line's state, timer, retry count and buffer of keyed digits kept in arrays, one Function per state taking the line's next event and handing back its next state, driven round-robin tick by tick with a pseudo-random event per line.
use strict;
use warnings;

use constant LINES => 30;
use constant { IDLE => 0, RINGING => 1, GREETING => 2, MENU => 3, PIN => 4, QUEUED => 5, TALKING => 6, WRAPUP => 7 };
my @state = (IDLE) x LINES;
my @line_timer = (0) x LINES;
my @retries = (0) x LINES;
my @digits = ("") x LINES;
my @visits = (0) x 8;
my ($seed, $free_agents, $answered, $abandoned, $refused, $talk_time, $pins_ok) = (5, 6, 0, 0, 0, 0, 0);

sub next_event {
  $seed = ($seed * 1103 + 12345) % 65536;
  return int($seed / 16) % 12;
}

sub on_idle {
  my ($ln, $ev) = @_;
  if ($ev == 0) {
    $line_timer[$ln] = 0;
    $retries[$ln] = 0;
    $digits[$ln] = "";
    return RINGING;
  }
  return IDLE;
}

sub on_ringing {
  my ($ln, $ev) = @_;
  $line_timer[$ln]++;
  if ($ev == 11) {
    $abandoned++;
    return IDLE;
  } elsif ($ev < 4 || $line_timer[$ln] >= 4) {
    $answered++;
    $line_timer[$ln] = 0;
    return GREETING;
  }
  return RINGING;
}

sub on_greeting {
  my ($ln, $ev) = @_;
  $line_timer[$ln]++;
  if ($ev == 11) {
    $abandoned++;
    return IDLE;
  } elsif ($line_timer[$ln] >= 3) {
    $line_timer[$ln] = 0;
    $digits[$ln] = "";
    return MENU;
  }
  return GREETING;
}

sub on_menu {
  my ($ln, $ev) = @_;
  $line_timer[$ln]++;
  my $next = MENU;
  if ($ev == 11) {
    $abandoned++;
    $next = IDLE;
  } elsif ($ev < 10) {
    my $key = "$ev";
    $line_timer[$ln] = 0;
    if ($key eq "1") {
      $digits[$ln] = "";
      $next = PIN;
    } elsif ($key eq "2" || $key eq "3") {
      $next = QUEUED;
    } elsif ($key eq "9") {
      $next = GREETING;
    } else {
      $retries[$ln]++;
    }
  } elsif ($line_timer[$ln] >= 3) {
    $line_timer[$ln] = 0;
    $retries[$ln]++;
  }
  if ($next == MENU && $retries[$ln] >= 3) {
    $refused++;
    $next = IDLE;
  }
  return $next;
}

sub on_pin {
  my ($ln, $ev) = @_;
  if ($ev == 11) {
    $abandoned++;
    return IDLE;
  } elsif ($ev < 10) {
    $digits[$ln] .= $ev;
    if (length($digits[$ln]) == 4) {
      my $sum = 0;
      for my $i (0 .. 3) {
        $sum += substr($digits[$ln], $i, 1);
      }
      if ($sum % 3 != 0) {
        $pins_ok++;
        $line_timer[$ln] = 0;
        return QUEUED;
      }
      $retries[$ln]++;
      $digits[$ln] = "";
      if ($retries[$ln] >= 3) {
        $refused++;
        return IDLE;
      }
    }
  }
  return PIN;
}

sub on_queued {
  my ($ln, $ev) = @_;
  $line_timer[$ln]++;
  if ($ev == 11 || $line_timer[$ln] > 40) {
    $abandoned++;
    return IDLE;
  } elsif ($free_agents > 0 && $ev < 6) {
    $free_agents--;
    $line_timer[$ln] = 0;
    return TALKING;
  }
  return QUEUED;
}

sub on_talking {
  my ($ln, $ev) = @_;
  $line_timer[$ln]++;
  if ($ev == 11 || $line_timer[$ln] > 25) {
    $talk_time += $line_timer[$ln];
    $line_timer[$ln] = 0;
    return WRAPUP;
  }
  return TALKING;
}

sub on_wrap_up {
  my ($ln, $ev) = @_;
  $line_timer[$ln]++;
  if ($line_timer[$ln] >= 2) {
    $free_agents++;
    return IDLE;
  }
  return WRAPUP;
}

my @handlers = (\&on_idle, \&on_ringing, \&on_greeting, \&on_menu, \&on_pin, \&on_queued, \&on_talking, \&on_wrap_up);
for my $tick (1 .. 40000) {
  for my $ln (0 .. LINES - 1) {
    my $ev = next_event();
    my $s = $state[$ln];
    $visits[$s]++;
    $state[$ln] = $handlers[$s]->($ln, $ev);
  }
}
my $h = 0;
for my $s (0 .. 7) {
  $h = ($h * 31 + $visits[$s]) % 1000003;
}
print "$h $answered $abandoned $refused $pins_ok $talk_time $free_agents\n";
