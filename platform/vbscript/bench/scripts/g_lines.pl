# Telephone lines as objects: a Line class whose Property Let State accepts only the moves a line can make (idle, ringing, talking, held) and counts the refused ones, Property Get reports it, and a collection class wrapping a growing array with Add, Item and Count holds each shift's lines, made with New in a loop and walked by a Sub.
use strict;
use warnings;

use constant { IDLE => 0, RINGING => 1, TALKING => 2, HELD => 3 };

package Line;
sub new { return bless { state => main::IDLE, refused => 0, calls => 0, number => 0, talk_time => 0 }, shift }
sub state {
  my ($self, $v) = @_;
  if (@_ > 1) {
    my $st = $self->{state};
    my $ok;
    if ($st == main::IDLE) { $ok = $v == main::RINGING }
    elsif ($st == main::RINGING) { $ok = $v == main::TALKING || $v == main::IDLE }
    elsif ($st == main::TALKING) { $ok = $v == main::HELD || $v == main::IDLE }
    elsif ($st == main::HELD) { $ok = $v == main::TALKING || $v == main::IDLE }
    else { $ok = 0 }
    if ($ok) {
      $self->{calls}++ if $v == main::TALKING && $st == main::RINGING;
      $self->{state} = $v;
    } else {
      $self->{refused}++;
    }
  }
  return $self->{state};
}
sub refused { return $_[0]{refused} }
sub calls { return $_[0]{calls} }

package LineList;
sub new { return bless { items => [] }, shift }
sub add { my ($self, $ln) = @_; push @{ $self->{items} }, $ln }
sub item { my ($self, $i) = @_; return $self->{items}[$i] }
sub count { return scalar @{ $_[0]{items} } }

package main;

my $s = 9;

sub tick {
  my ($list) = @_;
  for my $i (0 .. $list->count - 1) {
    my $ln = $list->item($i);
    $s = ($s * 1103 + 12345) % 65536;
    $ln->state($s % 4);
    $ln->{talk_time} += $s % 30 if $ln->state == TALKING;
  }
}

my $h = 0;
for my $shift (1 .. 1000) {
  my $lines = LineList->new;
  for my $i (1 .. 40 + $shift % 25) {
    my $ln = Line->new;
    $ln->{number} = 2000 + $i;
    $lines->add($ln);
  }
  tick($lines) for 1 .. 12;
  my ($busy, $refused, $calls) = (0, 0, 0);
  for my $i (0 .. $lines->count - 1) {
    my $ln = $lines->item($i);
    $busy++ if $ln->state == TALKING;
    $refused += $ln->refused;
    $calls += $ln->calls;
    $h = ($h * 31 + $ln->{number} % 100 + $ln->{talk_time}) % 1000003;
  }
  $h = ($h * 31 + $busy * 7 + $refused + $calls) % 1000003;
}
print "$h\n";
