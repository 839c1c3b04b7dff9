# Callers' numbers kept in a binary search tree: Node objects with Key, Count, Left and Right properties, a Tree class whose Insert and Find are recursive methods (a repeat caller only counts up), then an in-order walk summing each caller's rank, number and calls, tree after tree.
use strict;
use warnings;

package Node;
sub new { my ($class, $k) = @_; return bless { key => $k, count => 1, left => undef, right => undef }, $class }
sub key { return $_[0]{key} }
sub count { my $self = shift; $self->{count} = shift if @_; return $self->{count} }
sub left { my $self = shift; $self->{left} = shift if @_; return $self->{left} }
sub right { my $self = shift; $self->{right} = shift if @_; return $self->{right} }

package Tree;
sub new { return bless { root => undef, size => 0, rank => 0 }, shift }
sub size { return $_[0]{size} }

sub new_node {
  my ($self, $k) = @_;
  $self->{size}++;
  return Node->new($k);
}

sub insert {
  my ($self, $k) = @_;
  if (!defined $self->{root}) {
    $self->{root} = $self->new_node($k);
  } else {
    $self->insert_at($self->{root}, $k);
  }
}

sub insert_at {
  my ($self, $nd, $k) = @_;
  if ($k == $nd->key) {
    $nd->count($nd->count + 1);
  } elsif ($k < $nd->key) {
    if (!defined $nd->left) {
      $nd->left($self->new_node($k));
    } else {
      $self->insert_at($nd->left, $k);
    }
  } else {
    if (!defined $nd->right) {
      $nd->right($self->new_node($k));
    } else {
      $self->insert_at($nd->right, $k);
    }
  }
}

sub find {
  my ($self, $k) = @_;
  return $self->find_at($self->{root}, $k);
}

sub find_at {
  my ($self, $nd, $k) = @_;
  return 0 if !defined $nd;
  return $nd->count if $k == $nd->key;
  return $self->find_at($nd->left, $k) if $k < $nd->key;
  return $self->find_at($nd->right, $k);
}

sub total {
  my ($self) = @_;
  $self->{rank} = 0;
  return $self->walk($self->{root});
}

sub walk {
  my ($self, $nd) = @_;
  my $t = 0;
  if (defined $nd) {
    $t = $self->walk($nd->left);
    $self->{rank}++;
    $t = ($t + $self->{rank} * ($nd->key % 1000) + $nd->count) % 1000003;
    $t = ($t + $self->walk($nd->right)) % 1000003;
  }
  return $t;
}

package main;

my ($seed, $h) = (9, 0);
for my $r (1 .. 36) {
  my $t = Tree->new;
  my $calls = 2000 + $r * 100;
  for (1 .. $calls) {
    $seed = ($seed * 1103 + 12345) % 65536;
    $t->insert(7000000 + ($seed % 1500) * 37);
  }
  my $found = 0;
  for (1 .. $calls) {
    $seed = ($seed * 1103 + 12345) % 65536;
    $found += $t->find(7000000 + ($seed % 2000) * 37);
  }
  $h = ($h * 31 + $t->total + $t->size * 7 + $found) % 1000003;
}
print "$h\n";
