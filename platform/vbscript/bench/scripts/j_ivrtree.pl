# IVR menu tree of MenuNode objects (prompt, key, children held in an array property, action), walked by generated caller key presses: each step finds the child for the key, counts the visit with a method, runs a leaf's action, goes back to the top on * and replays the prompt on a bad key.
use strict;
use warnings;

package MenuNode;

sub new {
  my ($class, $prompt, $key, $action) = @_;
  return bless { prompt => $prompt, key => $key, children => [], action => $action, visits => 0 }, $class;
}

sub add_child {
  my ($self, $node) = @_;
  push @{ $self->{children} }, $node;
}

sub find_child {
  my ($self, $k) = @_;
  for my $child (@{ $self->{children} }) {
    return $child if $child->{key} eq $k;
  }
  return undef;
}

sub visit {
  my ($self) = @_;
  $self->{visits}++;
}

package main;

my @nodes;

sub make_node {
  my $n = MenuNode->new(@_);
  push @nodes, $n;
  return $n;
}

my $root = make_node("Welcome, please choose a service", "", "");
for my $a (1 .. 9) {
  my $m1 = make_node("Service $a menu", "$a", "");
  $root->add_child($m1);
  for my $b (1 .. 4) {
    my $m2 = make_node("Service $a option $b", "$b", "");
    $m1->add_child($m2);
    for my $c (1 .. 3) {
      my $act = $c == 3 ? "transfer:operator" : "queue:" . ($a * 100 + $b * 10 + $c);
      $m2->add_child(make_node("Connecting you now", "$c", $act));
    }
  }
}

my $keys = "0123456789*#";
my ($seed, $h, $bad, $queued, $transfers, $hangups) = (21, 0, 0, 0, 0, 0);
for my $cl (1 .. 80000) {
  my $node = $root;
  $root->visit();
  for my $steps (1 .. 12) {
    $seed = ($seed * 1103 + 12345) % 65536;
    my $k = substr($keys, int($seed / 32) % 12, 1);
    if ($k eq "#") {
      $hangups++;
      last;
    } elsif ($k eq "*") {
      $node = $root;
      $root->visit();
    } else {
      my $nxt = $node->find_child($k);
      if (!defined $nxt) {
        $bad++;
        $h = ($h * 31 + length($node->{prompt})) % 1000003;
      } else {
        $node = $nxt;
        $node->visit();
        if ($node->{action} ne "") {
          if (substr($node->{action}, 0, 6) eq "queue:") {
            $queued++;
            $h = ($h * 31 + substr($node->{action}, 6)) % 1000003;
          } else {
            $transfers++;
          }
          last;
        }
      }
    }
  }
}
$h = ($h * 31 + $_->{visits}) % 1000003 for @nodes;
print "$h $bad $queued $transfers $hangups\n";
