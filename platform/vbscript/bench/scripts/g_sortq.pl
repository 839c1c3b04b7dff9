# Callers of a queue sorted inside a function with locals: an insertion sort of parallel arrays of caller ids, waits and priorities, highest priority first and then longest wait, each move made in all three arrays; each batch's order is checked and hashed.
use strict;
use warnings;

my $N = 60;
my (@ids, @waits, @pris);

sub sort_queue {
  my ($qid, $qwait, $qpri, $n) = @_;
  my $moved = 0;
  for my $i (1 .. $n - 1) {
    my ($id, $w, $p) = ($qid->[$i], $qwait->[$i], $qpri->[$i]);
    my $j = $i - 1;
    while ($j >= 0) {
      last if $qpri->[$j] > $p;
      last if $qpri->[$j] == $p && $qwait->[$j] >= $w;
      $qid->[$j + 1] = $qid->[$j];
      $qwait->[$j + 1] = $qwait->[$j];
      $qpri->[$j + 1] = $qpri->[$j];
      $j--;
      $moved++;
    }
    $qid->[$j + 1] = $id;
    $qwait->[$j + 1] = $w;
    $qpri->[$j + 1] = $p;
  }
  return $moved;
}

sub in_order {
  my ($qwait, $qpri, $n) = @_;
  for my $i (1 .. $n - 1) {
    return 0 if $qpri->[$i - 1] < $qpri->[$i] || ($qpri->[$i - 1] == $qpri->[$i] && $qwait->[$i - 1] < $qwait->[$i]);
  }
  return 1;
}

my ($s, $h, $moves, $bad) = (3, 0, 0, 0);
for my $batch (1 .. 3000) {
  for my $i (0 .. $N - 1) {
    $s = ($s * 1103 + 12345) % 65536;
    $ids[$i] = $batch * 100 + $i;
    $waits[$i] = $s % 600;
    $pris[$i] = int($s / 600) % 5;
  }
  $moves += sort_queue(\@ids, \@waits, \@pris, $N);
  $bad++ unless in_order(\@waits, \@pris, $N);
  for (my $i = 0; $i < $N; $i += 7) {
    $h = ($h * 31 + $ids[$i] % 1000 + $waits[$i]) % 1000003;
  }
}
$h = ($h * 31 + $moves % 1000003) % 1000003;
$h = ($h * 31 + $bad) % 1000003;
print "$h\n";
