package Counter;
sub new { my ($class) = @_; return bless { total => 0 }, $class; }
sub value { my $self = shift; $self->{total} = shift if @_; return $self->{total}; }
sub add { my ($self, $n) = @_; $self->{total} = $self->{total} + $n; }
package main;
my $c = Counter->new;
for (my $i = 1; $i <= 1000000; $i++) { $c->add(3); $c->value($c->value - 1); }
print $c->value, "\n";
