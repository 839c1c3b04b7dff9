# Word frequencies of the menu prompts' texts: each prompt is put together from phrases, a caller's reference and balance, its punctuation removed and its words lower-cased as keys, counted in a hash with the prompt each word was first heard in, and the commonest word and a hash over all keys found by walking the keys.
use strict;
use warnings;

my @openers = ("Welcome to", "Thank you for calling", "You have reached", "Hello and welcome to");
my @companies = ("City Gas", "Northern Water", "Acme Telecom", "The Council", "Harbour Bank");
my @topics = ("billing", "a New Account", "Technical Support", "payments", "our Opening Hours", "moving home", "a meter reading");
my @numbers = qw(zero one two three four five six seven eight nine);
my @closers = ("Please listen carefully, as our options have changed.", "To hear these options again, press star.",
  "Calls may be recorded for training!", "Otherwise, please hold.", "Did you know you can pay online?");

sub prompt_text {
  my ($s) = @_;
  return $openers[$s % 4] . " " . $companies[int($s / 4) % 5] . ". Your reference is REF" . ($s % 700) .
    ", and your balance is " . ($s % 90) . " pounds. For " . $topics[$s % 7] . ", press " . $numbers[$s % 10] .
    ". For " . $topics[int($s / 7) % 7] . ", press " . $numbers[int($s / 3) % 10] . ". " . $closers[int($s / 5) % 5];
}

sub words_of {
  my $t = lc $_[0];
  $t =~ tr/,.!?//d;
  return split / /, $t;
}

my (%freq, %first_seen);
my ($s, $total) = (17, 0);
for my $i (1 .. 20000) {
  $s = ($s * 1103 + 12345) % 65536;
  my @words = words_of(prompt_text($s));
  for my $w (@words) {
    if (exists $freq{$w}) {
      $freq{$w}++;
    } else {
      $freq{$w} = 1;
      $first_seen{$w} = $i;
    }
  }
  $total += @words;
}
my ($best, $best_n, $h) = ("", 0, 0);
for my $k (keys %freq) {
  my $f = $freq{$k};
  if ($f > $best_n || ($f == $best_n && $k lt $best)) {
    $best = $k; $best_n = $f;
  }
  $h = ($h + $f * length($k) + $first_seen{$k} * ord($k)) % 1000003;
}
$h = ($h * 31 + scalar(keys %freq)) % 1000003;
$h = ($h * 31 + $total) % 1000003;
$h = ($h * 31 + $best_n * length($best)) % 1000003;
print "$h $best\n";
