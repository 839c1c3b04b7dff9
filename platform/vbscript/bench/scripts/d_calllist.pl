# Calls held in a linked list ordered by priority: call objects come from a factory function that reuses finished ones, agents take the best-scored call found by walking the list, bill it through the call's own methods and hand it back, and calls waiting too long are dropped.
use strict;
use warnings;

package CallRec;
sub new { return bless {}, shift }
sub init {
  my ($self, $num, $prio, $t) = @_;
  $self->{number} = $num;
  $self->{priority} = $prio;
  $self->{arrived} = $t;
  $self->{talk} = 0;
  $self->{next} = undef;
}
sub waited { my ($self, $now) = @_; return $now - $self->{arrived}; }
sub score { my ($self, $now) = @_; return $self->{priority} * 20 + $self->waited($now); }
sub cost { my $self = shift; return int(($self->{talk} + 59) / 60) * (5 + $self->{priority} * 2); }

package CallList;
sub new { return bless { head => undef, count => 0 }, shift }
sub push {
  my ($self, $c) = @_;
  $c->{next} = $self->{head};
  $self->{head} = $c;
  $self->{count}++;
}
sub pop {
  my $self = shift;
  my $c = $self->{head};
  $self->{head} = $c->{next};
  $self->{count}--;
  return $c;
}
sub insert {
  my ($self, $c) = @_;
  my ($prev, $cur) = (undef, $self->{head});
  while (defined $cur) {
    last if $cur->{priority} < $c->{priority};
    $prev = $cur;
    $cur = $cur->{next};
  }
  $c->{next} = $cur;
  if (defined $prev) { $prev->{next} = $c } else { $self->{head} = $c }
  $self->{count}++;
}
sub unlink {
  my ($self, $prev, $cur) = @_;
  if (defined $prev) { $prev->{next} = $cur->{next} } else { $self->{head} = $cur->{next} }
  $self->{count}--;
}
sub take_best {
  my ($self, $now) = @_;
  my ($prev, $cur, $best, $best_prev, $top) = (undef, $self->{head}, undef, undef, -1);
  while (defined $cur) {
    my $sc = $cur->score($now);
    if ($sc > $top) {
      $top = $sc;
      $best = $cur;
      $best_prev = $prev;
    }
    $prev = $cur;
    $cur = $cur->{next};
  }
  $self->unlink($best_prev, $best);
  return $best;
}
sub drop_older {
  my ($self, $now, $limit, $pool) = @_;
  my ($prev, $cur, $n) = (undef, $self->{head}, 0);
  while (defined $cur) {
    my $nxt = $cur->{next};
    if ($cur->waited($now) > $limit) {
      $self->unlink($prev, $cur);
      $pool->push($cur);
      $n++;
    } else {
      $prev = $cur;
    }
    $cur = $nxt;
  }
  return $n;
}

package Agent;
sub new { return bless { busy => 0, handled => 0, earned => 0, call => undef }, shift }
sub take {
  my ($self, $c, $now) = @_;
  $self->{call} = $c;
  $self->{busy} = $c->{priority} + $c->{number} % 5 + 1;
  $self->{handled}++;
  return $c->waited($now);
}
sub tick { $_[0]->{busy}--; }
sub finish {
  my $self = shift;
  my $c = $self->{call};
  $c->{talk} = ($c->{number} % 7 + 1) * 45 + $self->{busy};
  $self->{earned} += $c->cost();
  $self->{call} = undef;
  return $c;
}

package main;

sub make_call {
  my ($pool, $num, $prio, $t) = @_;
  my $c = $pool->{count} > 0 ? $pool->pop() : CallRec->new();
  $c->init($num, $prio, $t);
  return $c;
}

my $queue = CallList->new();
my $pool = CallList->new();
my @agents = map { Agent->new() } 1 .. 4;
my ($s, $h, $dropped) = (5, 0, 0);
for my $t (1 .. 200000) {
  $s = ($s * 1103 + 12345) % 65536;
  $queue->insert(make_call($pool, 10000 + $s, $s % 4, $t)) if $s % 3 != 0;
  for my $ag (@agents) {
    if ($ag->{busy} > 0) {
      $ag->tick();
      $pool->push($ag->finish()) if $ag->{busy} == 0;
    } elsif ($queue->{count} > 0) {
      $h = ($h * 31 + $ag->take($queue->take_best($t), $t)) % 1000003;
    }
  }
  $dropped += $queue->drop_older($t, 40, $pool) if $t % 50 == 0;
}
$h = ($h * 31 + $_->{earned} + $_->{handled}) % 1000003 for @agents;
print +(($h + $dropped * 7 + $queue->{count} + $pool->{count}) % 1000003), "\n";
