# Caller profiles: Caller objects kept in a Dictionary by phone number, looked up for each call (or made and added when new), their calls, minutes, tier and last menu choice updated, and every so often the profiles walked with For Each over the Items to count tiers and minutes.
use strict;
use warnings;

package Caller;

sub new {
  my ($class, $num) = @_;
  return bless { number => $num, calls => 0, minutes => 0, tier => 0, last_choice => "", blocked => 0 }, $class;
}

sub add_call {
  my ($self, $mins, $choice) = @_;
  $self->{calls}++;
  $self->{minutes} += $mins;
  $self->{last_choice} = $choice;
  $self->{tier}++ if $self->{calls} % 8 == 0 && $self->{tier} < 3;
}

sub average_minutes {
  my ($self) = @_;
  return 0 if $self->{calls} == 0;
  return int($self->{minutes} / $self->{calls});
}

package main;

my %profiles;
my ($seed, $created, $h, $blocked) = (9, 0, 0, 0);
for my $i (0 .. 499) {
  my $c = Caller->new("0161" . (3000000 + $i * 3));
  $profiles{$c->{number}} = $c;
  $created++;
}
for my $i (1 .. 300000) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $num = "0161" . (3000000 + int($seed / 16) % 2000);
  $seed = ($seed * 1103 + 12345) % 65536;
  my $mins = int($seed / 8) % 30 + 1;
  my $choice = substr("12349", int($seed / 256) % 5, 1);
  my $c;
  if (exists $profiles{$num}) {
    $c = $profiles{$num};
  } else {
    $c = Caller->new($num);
    $profiles{$num} = $c;
    $created++;
  }
  if ($c->{blocked}) {
    $blocked++;
  } else {
    $c->add_call($mins, $choice);
    $c->{blocked} = 1 if $choice eq "9" && $c->average_minutes() < 3;
  }
  if ($i % 3000 == 0) {
    my ($gold, $busy, $talk) = (0, 0, 0);
    for my $item (values %profiles) {
      $gold++ if $item->{tier} >= 2;
      $busy++ if $item->{last_choice} eq "2";
      $talk += $item->{minutes};
    }
    $h = ($h * 31 + $gold * 7 + $busy * 3 + $talk) % 1000003;
  }
}
print "$h " . scalar(keys %profiles) . " $created $blocked\n";
