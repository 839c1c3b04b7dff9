# A call-routing session model: each caller presses a string of keys through a
# menu tree read from tables, the prompts played are put together as text, and
# a transfer routes the caller's number by its longest known prefix.
use strict;
use warnings;
my @prompts = (
  "Welcome, for accounts press 1, for support press 2",
  "Accounts: balance 1, payments 2, statements 3",
  "Support: faults 1, new line 2, other 3",
  "Payments: card 1, direct debit 2",
  "Faults: line 1, broadband 2, mobile 3",
  "Sorry, that is not a valid choice",
  "Please hold while we connect you to");
my @queues = ("billing", "engineers", "sales", "operator");

my @next_menu;
for my $m (0 .. 4) {
  for my $k (0 .. 11) {
    my $v = ($m * 7 + $k * 3) % 10;
    if ($k == 11) {
      $next_menu[$m][$k] = 0;
    } elsif ($v < 5) {
      $next_menu[$m][$k] = $v;
    } elsif ($v == 5) {
      $next_menu[$m][$k] = -1;
    } else {
      $next_menu[$m][$k] = 100 + $v - 6;
    }
  }
}

my %routes = ("0" => 1, "01" => 2, "013" => 3, "0207" => 4, "07" => 5, "0800" => 6, "09" => 7);

sub key_index {
  my ($ch) = @_;
  if ($ch eq "*") { return 10; }
  elsif ($ch eq "#") { return 11; }
  else { return ord($ch) - 48; }
}

sub route_of {
  my ($number) = @_;
  for (my $n = 4; $n >= 1; $n--) {
    my $p = substr($number, 0, $n);
    if (exists $routes{$p}) {
      return $routes{$p};
    }
  }
  return 0;
}

sub run_call {
  my ($keys_pressed, $number) = @_;
  my ($menu, $trunk) = (0, 0);
  my $played = $prompts[0];
  for my $p (1 .. length($keys_pressed)) {
    my $act = $next_menu[$menu][key_index(substr($keys_pressed, $p - 1, 1))];
    if ($act < 0) {
      $played = $played . "; " . $prompts[5] . "; " . $prompts[$menu];
    } elsif ($act >= 100) {
      $played = $played . "; " . $prompts[6] . " " . $queues[$act - 100];
      $trunk = route_of($number);
      last;
    } else {
      $menu = $act;
      $played = $played . "; " . $prompts[$menu];
    }
  }
  return ($played, $trunk);
}

my $key_chars = "0123456789*#";
my @prefixes = split(/ /, "0113 0207 0800 07700 0161 0909 0131 0345");
my ($seed, $check, $transfers) = (9, 0, 0);
for my $i (1 .. 50000) {
  my $presses = "";
  for my $j (1 .. 1 + $i % 6) {
    $seed = ($seed * 57 + 13) % 4099;
    $presses = $presses . substr($key_chars, $seed % 12, 1);
  }
  my $number = $prefixes[$seed % 8] . (100000 + $seed);
  my ($text, $trunk) = run_call($presses, $number);
  if ($trunk > 0) { $transfers = $transfers + 1; }
  $check = ($check * 3 + length($text) + $trunk) % 1000003;
}
print "$transfers $check\n";
