# A call flow driven by events: each event (ring, answer, digit, silence, tick, agent, busy, hangup) is dispatched on the call's state to one sub per state, which moves the state and counts prompts, retries, transfers, abandoned calls and talk time.
use strict;
use warnings;
use constant { S_IDLE => 0, S_GREET => 1, S_MENU => 2, S_COLLECT => 3, S_QUEUE => 4, S_AGENT => 5, S_WRAP => 6 };
my ($state, $digits) = (S_IDLE, "");
my ($retries, $prompts, $transfers, $abandoned, $talk, $waited, $calls, $h) = (0) x 8;

sub retry {
  $retries++;
  $prompts++;
  if ($retries % 3 == 0) {
    $state = S_QUEUE;
    $waited = 0;
  }
}

sub abandon {
  $abandoned++;
  $h = ($h * 7 + $state) % 1000003;
  $state = S_IDLE;
}

sub on_idle {
  my ($ev, $arg) = @_;
  if ($ev eq "ring") {
    $state = S_GREET;
    $prompts++;
  }
}

sub on_greet {
  my ($ev, $arg) = @_;
  if ($ev eq "answer") {
    $state = S_MENU;
    $prompts++;
  } elsif ($ev eq "hangup") {
    abandon();
  }
}

sub on_menu {
  my ($ev, $arg) = @_;
  if ($ev eq "digit") {
    if ($arg == 1) {
      $state = S_COLLECT;
      $digits = "";
      $prompts++;
    } elsif ($arg == 2) {
      $state = S_QUEUE;
      $waited = 0;
    } elsif ($arg == 9) {
      $prompts++;
    } else {
      retry();
    }
  } elsif ($ev eq "silence") {
    retry();
  } elsif ($ev eq "hangup") {
    abandon();
  }
}

sub on_collect {
  my ($ev, $arg) = @_;
  if ($ev eq "digit") {
    if ($arg == 10) {
      if (length($digits) >= 4) {
        $h = ($h * 31 + $digits % 1000) % 1000003;
        $state = S_QUEUE;
        $waited = 0;
      } else {
        $digits = "";
        retry();
      }
    } elsif (length($digits) == 8) {
      $digits = "";
      retry();
    } else {
      $digits .= $arg;
    }
  } elsif ($ev eq "silence") {
    retry();
  } elsif ($ev eq "hangup") {
    abandon();
  }
}

sub on_queue {
  my ($ev, $arg) = @_;
  if ($ev eq "tick") {
    $waited++;
    $prompts++ if $waited % 4 == 0;
  } elsif ($ev eq "agent") {
    $state = S_AGENT;
    $transfers++;
    $h = ($h * 31 + $waited) % 1000003;
  } elsif ($ev eq "busy") {
    $state = S_MENU;
    $prompts += 2;
  } elsif ($ev eq "hangup") {
    abandon();
  }
}

sub on_agent {
  my ($ev, $arg) = @_;
  if ($ev eq "tick" || $ev eq "digit" || $ev eq "silence") {
    $talk++;
  } elsif ($ev eq "hangup") {
    $state = S_WRAP;
  }
}

sub on_wrap {
  my ($ev, $arg) = @_;
  if ($ev eq "tick") {
    $calls++;
    $h = ($h * 7 + $talk + $prompts) % 1000003;
    $state = S_IDLE;
  }
}

my @handlers = (\&on_idle, \&on_greet, \&on_menu, \&on_collect, \&on_queue, \&on_agent, \&on_wrap);

sub next_event {
  my $r = shift;
  return "ring" if $state == S_IDLE;
  return $r == 0 ? "hangup" : "answer" if $state == S_GREET;
  return "digit" if $r <= 6;
  return "silence" if $r <= 8;
  return "agent" if $r == 14 || $r == 15;
  return "busy" if $r == 16;
  return "hangup" if $r == 17;
  return "tick";
}

my $s = 3;
for my $i (1 .. 2500000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $ev = next_event($s % 20);
  $handlers[$state]->($ev, int($s / 20) % 11);
}
print +(($h + $prompts * 3 + $retries * 5 + $transfers * 7 + $abandoned * 11 + $talk + $calls) % 1000003), "\n";
