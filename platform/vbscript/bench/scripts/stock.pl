# An inventory model: items with quantities and prices behind properties, a
# store whose orders, restocking and valuation call the items' methods.
use strict;
use warnings;

package Item;
sub new { my ($class) = @_; return bless { code => 0, qty => 0, price => 0, shipped => 0 }, $class; }
sub init {
  my ($self, $code, $qty, $price) = @_;
  $self->{code} = $code; $self->{qty} = $qty; $self->{price} = $price; $self->{shipped} = 0;
}
sub get_code { return $_[0]->{code}; }
sub get_qty { return $_[0]->{qty}; }
sub set_qty { $_[0]->{qty} = $_[1]; }
sub get_price { return $_[0]->{price}; }
sub set_price {
  my ($self, $v) = @_;
  if ($v < 1) { $v = 1; }
  $self->{price} = $v;
}
sub get_shipped { return $_[0]->{shipped}; }
sub can_ship { my ($self, $n) = @_; return $n <= $self->{qty}; }
sub ship {
  my ($self, $n) = @_;
  if ($self->can_ship($n)) {
    $self->set_qty($self->get_qty() - $n);
    $self->{shipped} = $self->{shipped} + $n;
    return $n * $self->get_price();
  } else {
    return 0;
  }
}
sub value { my ($self) = @_; return $self->get_qty() * $self->get_price(); }

package Store;
sub new { my ($class) = @_; return bless { items => [], count => 0, sales => 0, missed => 0 }, $class; }
sub init {
  my ($self, $n) = @_;
  my @items;
  $self->{count} = $n;
  for my $i (0 .. $n - 1) {
    my $it = Item->new();
    $it->init($i, 50 + $i % 7, 100 + ($i * 37) % 900);
    $items[$i] = $it;
  }
  $self->{items} = \@items;
  $self->{sales} = 0; $self->{missed} = 0;
}
sub get_sales { return $_[0]->{sales}; }
sub get_missed { return $_[0]->{missed}; }
sub order {
  my ($self, $code, $n) = @_;
  my $got = $self->{items}[$code]->ship($n);
  if ($got == 0) {
    $self->{missed} = $self->{missed} + 1;
    $self->restock($code, $n * 3);
  } else {
    $self->{sales} = ($self->{sales} + $got) % 1000003;
  }
}
sub restock {
  my ($self, $code, $n) = @_;
  my $it = $self->{items}[$code];
  $it->set_qty($it->get_qty() + $n);
  $it->set_price($it->get_price() + 1);
}
sub discount {
  my ($self, $pct) = @_;
  my $items = $self->{items};
  for my $i (0 .. $self->{count} - 1) {
    $items->[$i]->set_price($items->[$i]->get_price() - int($items->[$i]->get_price() * $pct / 100));
  }
}
sub total_value {
  my ($self) = @_;
  my $t = 0;
  for my $i (0 .. $self->{count} - 1) {
    $t = $t + $self->{items}[$i]->value();
  }
  return $t;
}

package main;
my $shop = Store->new();
$shop->init(40);
my ($seed, $check) = (7, 0);
for my $k (1 .. 240000) {
  $seed = ($seed * 75 + 74) % 65537;
  $shop->order($seed % 40, 1 + $seed % 9);
  if ($k % 2000 == 0) {
    $shop->discount(5);
    $check = ($check + $shop->total_value()) % 1000003;
  }
}
print $shop->get_sales() . " " . $shop->get_missed() . " " . $check . "\n";
