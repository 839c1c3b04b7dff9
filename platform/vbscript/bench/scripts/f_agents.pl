# Agents with skills answer calls from a ring-buffer queue: the queue's size sits behind Property Get/Let and its methods call each other through Me, agents are made with New in a loop and kept in an array, each holding a Skill object, and every call goes to the best-scored free agent.
use strict;
use warnings;

package Skill;
sub new { return bless { level => 0 }, shift }
sub level {
  my ($self, $v) = @_;
  if (@_ > 1) {
    if ($v < 1) { $self->{level} = 1 }
    elsif ($v > 9) { $self->{level} = 9 }
    else { $self->{level} = $v }
  }
  return $self->{level};
}
sub covers { my ($self, $need) = @_; return $self->{level} >= $need }

package PhoneCall;
sub new { return bless { number => 0, need => 0, length => 0, arrived => 0 }, shift }

package Agent;
sub new { return bless { id => 0, skill => undef, busy_until => 0, handled => 0, talk => 0 }, shift }
sub init {
  my ($self, $n, $lvl) = @_;
  $self->{id} = $n;
  $self->{skill} = Skill->new;
  $self->{skill}->level($lvl);
  $self->{busy_until} = 0; $self->{handled} = 0; $self->{talk} = 0;
}
sub skill { return $_[0]{skill} }
sub handled { return $_[0]{handled} }
sub talk { return $_[0]{talk} }
sub is_free { my ($self, $t) = @_; return $self->{busy_until} <= $t }
sub score {
  my ($self, $c, $t) = @_;
  if (!$self->is_free($t)) { return -1 }
  elsif (!$self->{skill}->covers($c->{need})) { return -1 }
  else { return 100 - ($self->{skill}->level - $c->{need}) * 10 - $self->{handled} % 7 }
}
sub add_talk { my ($self, $n) = @_; $self->{talk} += $n }
sub take {
  my ($self, $c, $t) = @_;
  $self->{busy_until} = $t + $c->{length};
  $self->{handled}++;
  $self->add_talk($c->{length});
  $self->{skill}->level($self->{skill}->level + 1) if $self->{handled} % 25 == 0;
}

package CallRing;
sub new { return bless { buf => [], head => 0, count => 0, cap => 0, dropped => 0 }, shift }
sub capacity {
  my ($self, $n) = @_;
  if (@_ > 1) {
    $self->{buf} = [ (undef) x $n ];
    $self->{cap} = $n; $self->{head} = 0; $self->{count} = 0;
  }
  return $self->{cap};
}
sub count { return $_[0]{count} }
sub dropped { return $_[0]{dropped} }
sub is_full { my $self = shift; return $self->{count} == $self->{cap} }
sub front { my $self = shift; return $self->{buf}[$self->{head}] }
sub pop {
  my $self = shift;
  my $c = $self->{buf}[$self->{head}];
  $self->{buf}[$self->{head}] = undef;
  $self->{head} = ($self->{head} + 1) % $self->{cap};
  $self->{count}--;
  return $c;
}
sub drop_oldest {
  my $self = shift;
  $self->pop;
  $self->{dropped}++;
}
sub push {
  my ($self, $c) = @_;
  $self->drop_oldest if $self->is_full;
  $self->{buf}[($self->{head} + $self->{count}) % $self->{cap}] = $c;
  $self->{count}++;
}

package main;
my $NAGENTS = 16;
my @agents;
for my $i (0 .. $NAGENTS - 1) {
  $agents[$i] = Agent->new;
  $agents[$i]->init($i, 1 + $i % 6);
}
my $q = CallRing->new;
$q->capacity(12);
my ($s, $h, $served, $waited) = (7, 0, 0, 0);
for my $t (1 .. 40000) {
  $s = ($s * 1103 + 12345) % 65536;
  if ($s % 3 != 0) {
    my $c = PhoneCall->new;
    $c->{number} = $s; $c->{need} = 1 + $s % 5; $c->{length} = 6 + $s % 41; $c->{arrived} = $t;
    $q->push($c);
  }
  while ($q->count > 0) {
    my $c = $q->front;
    my ($best, $best_score) = (-1, -1);
    for my $i (0 .. $NAGENTS - 1) {
      my $sc = $agents[$i]->score($c, $t);
      if ($sc > $best_score) { $best_score = $sc; $best = $i }
    }
    last if $best < 0;
    $q->pop;
    $agents[$best]->take($c, $t);
    $waited += $t - $c->{arrived};
    $served++;
    $h = ($h * 31 + $best * 7 + $c->{need}) % 1000003;
  }
}
for my $i (0 .. $NAGENTS - 1) {
  $h = ($h * 31 + $agents[$i]->handled + $agents[$i]->talk % 1000 + $agents[$i]->skill->level) % 1000003;
}
$h = ($h * 31 + $served) % 1000003;
$h = ($h * 31 + $q->dropped) % 1000003;
$h = ($h * 31 + $waited % 1000003) % 1000003;
print "$h\n";
