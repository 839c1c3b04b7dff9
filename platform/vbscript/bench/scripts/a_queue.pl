# A call centre: callers are objects held in ring-buffer queues by priority, free agents take the next caller, callers waiting too long hang up, and each call is charged to the caller's prepaid account.
use strict;
use warnings;

package Account;
sub new { my ($class) = @_; return bless { balance => 0, charged => 0 }, $class; }
sub open_with { my ($self, $amount) = @_; $self->{balance} = $amount; $self->{charged} = 0; }
sub get_balance { return $_[0]->{balance}; }
sub get_charged { return $_[0]->{charged}; }
sub charge {
  my ($self, $amount) = @_;
  if ($amount > $self->{balance}) {
    return 0;
  } else {
    $self->{balance} = $self->{balance} - $amount;
    $self->{charged} = $self->{charged} + $amount;
    return 1;
  }
}
sub top_up { my ($self, $amount) = @_; $self->{balance} = $self->{balance} + $amount; }

package Caller;
sub new { my ($class) = @_; return bless { number => 0, arrived => 0, vip => 0, account => undef }, $class; }
sub get_account { return $_[0]->{account}; }
sub set_account { $_[0]->{account} = $_[1]; }

package CallQueue;
sub new { my ($class) = @_; return bless { slots => [], head => 0, tail => 0, count => 0, size => 0 }, $class; }
sub init {
  my ($self, $size) = @_;
  $self->{slots} = [ (undef) x $size ];
  $self->{size} = $size; $self->{head} = 0; $self->{tail} = 0; $self->{count} = 0;
}
sub get_count { return $_[0]->{count}; }
sub get_front { my ($self) = @_; return $self->{slots}[$self->{head}]; }
sub push_caller {
  my ($self, $c) = @_;
  if ($self->{count} == $self->{size}) {
    return 0;
  } else {
    $self->{slots}[$self->{tail}] = $c;
    $self->{tail} = ($self->{tail} + 1) % $self->{size};
    $self->{count} = $self->{count} + 1;
    return 1;
  }
}
sub pop_caller {
  my ($self) = @_;
  my $c = $self->{slots}[$self->{head}];
  $self->{slots}[$self->{head}] = undef;
  $self->{head} = ($self->{head} + 1) % $self->{size};
  $self->{count} = $self->{count} - 1;
  return $c;
}

package Agent;
sub new { my ($class) = @_; return bless { busy_until => 0, handled => 0, talk_time => 0 }, $class; }

package main;
my (@accounts, @agents);
for my $i (0 .. 199) {
  $accounts[$i] = Account->new();
  $accounts[$i]->open_with(500 + ($i * 37) % 1000);
}
for my $i (0 .. 5) {
  $agents[$i] = Agent->new();
}
my $vip_q = CallQueue->new(); $vip_q->init(16);
my $normal_q = CallQueue->new(); $normal_q->init(20);
my ($seed, $dropped, $abandoned, $refused, $wait_sum) = (1, 0, 0, 0, 0);
for my $tick (1 .. 250000) {
  $seed = ($seed * 125 + 3) % 8191;
  if ($seed % 3 != 0) {
    my $c = Caller->new();
    $c->{number} = $seed % 200;
    $c->{arrived} = $tick;
    $c->{vip} = ($seed % 11 == 0);
    $c->set_account($accounts[$c->{number}]);
    my $ok;
    if ($c->{vip}) { $ok = $vip_q->push_caller($c); } else { $ok = $normal_q->push_caller($c); }
    $dropped++ if !$ok;
  }
  while ($normal_q->get_count() > 0) {
    last if $tick - $normal_q->get_front()->{arrived} <= 40;
    $normal_q->pop_caller();
    $abandoned++;
  }
  for my $i (0 .. 5) {
    my $a = $agents[$i];
    if ($a->{busy_until} <= $tick) {
      my $c;
      if ($vip_q->get_count() > 0) {
        $c = $vip_q->pop_caller();
      } elsif ($normal_q->get_count() > 0) {
        $c = $normal_q->pop_caller();
      } else {
        last;
      }
      my $length = 3 + ($seed + $i * 7) % 17;
      if ($c->get_account()->charge($length * 2)) {
        $a->{busy_until} = $tick + $length;
        $a->{handled} = $a->{handled} + 1;
        $a->{talk_time} = $a->{talk_time} + $length;
        $wait_sum = $wait_sum + $tick - $c->{arrived};
      } else {
        $refused++;
        $c->get_account()->top_up(300);
      }
    }
  }
}
my $check = $wait_sum % 1000003;
for my $i (0 .. 5) {
  $check = ($check * 7 + $agents[$i]->{handled} * ($i + 1) + $agents[$i]->{talk_time}) % 1000003;
}
for my $i (0 .. 199) {
  $check = ($check * 3 + $accounts[$i]->get_balance() + $accounts[$i]->get_charged()) % 1000003;
}
print "$dropped $abandoned $refused $wait_sum $check\n";
