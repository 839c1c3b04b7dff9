# A conference bridge: Bridge objects hold their Participant objects in a Dictionary by id, with Join (refused when full or already in), Leave, Mute and Unmute methods, Count and Talkers properties (Talkers walks the Items and credits each unmuted talker's speaking time), and a Property Let Volume that clamps out-of-range levels; a stream of generated events drives five bridges.
use strict;
use warnings;

package Participant;

sub new {
  my ($class, $id, $name) = @_;
  return bless { id => $id, name => $name, talking => 0, spoken => 0, volume => 5, muted => 0, clamped => 0 }, $class;
}

sub volume { return $_[0]{volume} }

sub set_volume {
  my ($self, $v) = @_;
  if ($v < 0) {
    $self->{volume} = 0;
    $self->{clamped}++;
  } elsif ($v > 10) {
    $self->{volume} = 10;
    $self->{clamped}++;
  } else {
    $self->{volume} = $v;
  }
}

sub muted { return $_[0]{muted} }
sub clamped { return $_[0]{clamped} }

sub mute {
  my ($self) = @_;
  $self->{muted} = 1;
  $self->{talking} = 0;
}

sub unmute { $_[0]{muted} = 0 }

package Bridge;

sub new {
  my ($class, $name, $max_size) = @_;
  return bless { name => $name, max_size => $max_size, refused => 0, departed => 0, members => {} }, $class;
}

sub count { return scalar keys %{ $_[0]{members} } }

sub talkers {
  my ($self) = @_;
  my $n = 0;
  for my $p (values %{ $self->{members} }) {
    if ($p->{talking} && !$p->muted) {
      $n++;
      $p->{spoken} += $p->volume;
    }
  }
  return $n;
}

sub join {
  my ($self, $id, $who) = @_;
  if (exists $self->{members}{$id} || $self->count >= $self->{max_size}) {
    $self->{refused}++;
    return 0;
  }
  $self->{members}{$id} = Participant->new($id, $who);
  return 1;
}

sub leave {
  my ($self, $id) = @_;
  my $p = delete $self->{members}{$id};
  return 0 unless $p;
  $self->{departed}++;
  return $p->{spoken} + $p->clamped;
}

sub mute {
  my ($self, $id) = @_;
  $self->{members}{$id}->mute if exists $self->{members}{$id};
}

sub unmute {
  my ($self, $id) = @_;
  $self->{members}{$id}->unmute if exists $self->{members}{$id};
}

sub change_volume {
  my ($self, $id, $delta) = @_;
  if (exists $self->{members}{$id}) {
    my $p = $self->{members}{$id};
    $p->set_volume($p->volume + $delta);
  }
}

sub toggle {
  my ($self, $id) = @_;
  if (exists $self->{members}{$id}) {
    my $p = $self->{members}{$id};
    $p->{talking} = !$p->{talking} unless $p->muted;
  }
}

package main;

my $seed = 17;
sub next_random {
  my ($n) = @_;
  $seed = ($seed * 1103 + 12345) % 65536;
  return int($seed / 16) % $n;
}

my @names = qw(Ann Ben Cal Dee Eve Fay Gus Hal Ivy Jon Kim Lou);
my @bridges = map { Bridge->new("Room $_", 6 + $_) } 0 .. 4;
my ($h, $joined, $talk) = (0, 0, 0);
for my $i (1 .. 500000) {
  my $b = $bridges[next_random(5)];
  my $id = next_random(12);
  my $kind = next_random(10);
  if ($kind <= 2) {
    $joined++ if $b->join($id, $names[$id]);
  } elsif ($kind == 3) {
    $h = ($h + $b->leave($id)) % 1000003;
  } elsif ($kind == 4) {
    $b->mute($id);
  } elsif ($kind == 5) {
    $b->unmute($id);
  } elsif ($kind <= 7) {
    $b->change_volume($id, next_random(9) - 4);
  } elsif ($kind == 8) {
    $b->toggle($id);
  } else {
    $talk += $b->talkers;
  }
  $h = ($h * 7 + $b->count) % 1000003;
}
$h = ($h * 31 + $_->{refused} + $_->{departed} * 3 + $_->count) % 1000003 for @bridges;
print "$joined $talk $h\n";
