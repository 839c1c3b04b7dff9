# Callers in queues of a class: a CallQueue keeps Caller objects in a circular array behind enqueue, dequeue and peek methods and count and is_empty accessors; callers carry a checked priority and a wait, and Agent objects serve several queues through the queues' methods, taking the waiting caller of highest priority.
use strict;
use warnings;

our $clock = 0;

package Caller;
sub new { return bless {id => 0, priority => 0, arrived => 0}, shift }
sub arrive {
  my ($self, $id, $priority) = @_;
  $self->{id} = $id;
  $self->set_priority($priority);
  $self->{arrived} = $main::clock;
}
sub id { return $_[0]{id} }
sub priority { return $_[0]{priority} }
sub set_priority {
  my ($self, $p) = @_;
  $p = 1 if $p < 1;
  $p = 9 if $p > 9;
  $self->{priority} = $p;
}
sub wait { return $main::clock - $_[0]{arrived} }

package CallQueue;
sub new {
  my ($class, $size) = @_;
  return bless {slots => [(undef) x $size], head => 0, n => 0, size => $size, refused => 0, served => 0}, $class;
}
sub count { return $_[0]{n} }
sub is_empty { return $_[0]{n} == 0 }
sub enqueue {
  my ($self, $c) = @_;
  if ($self->{n} == $self->{size}) {
    $self->{refused}++;
    return 0;
  }
  $self->{slots}[($self->{head} + $self->{n}) % $self->{size}] = $c;
  $self->{n}++;
  return 1;
}
sub peek { my $self = shift; return $self->{slots}[$self->{head}] }
sub dequeue {
  my $self = shift;
  my $c = $self->{slots}[$self->{head}];
  $self->{slots}[$self->{head}] = undef;
  $self->{head} = ($self->{head} + 1) % $self->{size};
  $self->{n}--;
  $self->{served}++;
  return $c;
}

package Agent;
sub new { return bless {free_at => 0, handled => 0, talk_time => 0, wait_sum => 0}, shift }
sub is_free { return $_[0]{free_at} <= $main::clock }
sub serve {
  my ($self, $queues) = @_;
  my ($best, $best_score) = (-1, -1);
  for my $i (0 .. $#$queues) {
    my $q = $queues->[$i];
    if (!$q->is_empty) {
      my $score = $q->peek->priority * 100 + $q->peek->wait;
      if ($score > $best_score) {
        $best_score = $score; $best = $i;
      }
    }
  }
  return 0 if $best < 0;
  my $c = $queues->[$best]->dequeue;
  $self->{wait_sum} += $c->wait;
  $self->{handled}++;
  $self->{free_at} = $main::clock + 4 + ($c->id * 7 + $main::clock) % 13;
  $self->{talk_time} += $self->{free_at} - $main::clock;
  return $c->id;
}

package main;
my @queues = map { CallQueue->new(8 + $_ * 4) } 0 .. 3;
my @agents = map { Agent->new } 0 .. 4;
my ($seed, $next_id, $h) = (7, 0, 0);
for my $t (1 .. 150000) {
  $clock = $t;
  $seed = ($seed * 1229 + 7) % 65536;
  if ($seed % 10 < 4 + int($clock / 1000) % 3) {
    my $c = Caller->new;
    $next_id++;
    $c->arrive($next_id, int($seed / 8) % 12 - 1);
    $queues[int($seed / 128) % 4]->enqueue($c);
  }
  for my $i (0 .. 4) {
    if ($agents[$i]->is_free) {
      my $served = $agents[$i]->serve(\@queues);
      $h = ($h * 31 + $served * ($i + 1)) % 1000003 if $served > 0;
    }
  }
}
my $waiting = 0;
for my $q (@queues) {
  $waiting += $q->count;
  $h = ($h * 31 + $q->{refused} * 7 + $q->{served}) % 1000003;
}
for my $a (@agents) {
  $h = ($h * 31 + $a->{handled} + $a->{talk_time} * 3 + $a->{wait_sum}) % 1000003;
}
print "$waiting $h\n";
