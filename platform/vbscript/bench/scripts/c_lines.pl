# Prepaid lines as objects: Property Let checks a top-up or a new tariff, Property Get works out minutes left; each call finds its line by number in a Dictionary and is charged or refused.
use strict;
use warnings;

package PrepaidLine;

sub new {
  my ($class, $number, $balance, $rate) = @_;
  return bless { number => $number, balance => $balance, rate => $rate, calls => 0, spent => 0 }, $class;
}

sub number { return $_[0]{number} }

sub balance {
  my $self = shift;
  if (@_) {
    my $v = shift;
    $v = 0 if $v < 0;
    $self->{balance} = $v;
  }
  return $self->{balance};
}

sub rate {
  my $self = shift;
  if (@_) {
    my $v = shift;
    $v = 1 if $v < 1;
    $v = 50 if $v > 50;
    $self->{rate} = $v;
  }
  return $self->{rate};
}

sub minutes_left { my $self = shift; return int($self->{balance} / $self->{rate}) }
sub calls { return $_[0]{calls} }
sub spent { return $_[0]{spent} }

sub charge {
  my ($self, $secs) = @_;
  my $cost = int(($secs + 59) / 60) * $self->{rate};
  return 0 if $cost > $self->{balance};
  $self->{balance} -= $cost;
  $self->{spent} += $cost;
  $self->{calls}++;
  return 1;
}

package main;

my (@lines, @numbers, %by_number);
for my $i (0 .. 199) {
  $numbers[$i] = "07700" . (900000 + $i * 37);
  my $ln = PrepaidLine->new($numbers[$i], 500 + ($i % 9) * 100, 5 + $i % 7);
  $lines[$i] = $ln;
  $by_number{$numbers[$i]} = $ln;
}
my ($s, $refused) = (3, 0);
for my $tick (1 .. 600000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $ln = $by_number{$numbers[$s % 200]};
  $ln->balance($ln->balance + 300) if $ln->minutes_left < 2;
  if (!$ln->charge($s % 400)) {
    $refused++;
    $ln->balance($ln->balance + 1000);
  }
  $ln->rate($ln->rate + ($s % 5) - 2) if $tick % 500 == 0;
}
my $h = $refused;
for my $ln (@lines) {
  $h = ($h * 31 + $ln->balance + $ln->calls * 3 + $ln->spent % 1000 + $ln->rate) % 1000003;
}
print "$h\n";
