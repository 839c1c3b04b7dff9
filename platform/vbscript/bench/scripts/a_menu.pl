# A banking menu as a state machine: each call's key presses drive Select Case over the state and the key, collecting a PIN and a payment amount digit by digit, with retries, cancels and invalid keys.
use strict; use warnings;
use constant { ST_MAIN => 0, ST_PIN => 1, ST_ACCOUNT => 2, ST_AMOUNT => 3, ST_CONFIRM => 4 };
use constant { OUT_HANGUP => 0, OUT_OPERATOR => 1, OUT_LOCKED => 2, OUT_GOODBYE => 3, OUT_INVALID => 4 };
my @pins = ("1234", "4321", "5511", "0000", "1234", "4321", "9999", "5511");
my @balances = map { 5000 + $_ * 10 } 0 .. 99;
my @outcomes = (0) x 5;
my ($paid, $prompts) = (0, 0);

sub run_call {
  my ($keys, $acct) = @_;
  my ($state, $entry, $tries, $bad, $amount) = (ST_MAIN, "", 0, 0, 0);
  my $outcome = OUT_HANGUP;
  for my $p (0 .. length($keys) - 1) {
    my $d = substr($keys, $p, 1);
    $prompts++;
    if ($state == ST_MAIN) {
      if ($d eq "1") { $state = ST_PIN; $entry = ""; }
      elsif ($d eq "2") { $prompts += 2; }
      elsif ($d eq "0") { $outcome = OUT_OPERATOR; last; }
      elsif ($d eq "*" || $d eq "#") { $prompts += 1; }
      else {
        $bad++;
        if ($bad == 3) { $outcome = OUT_INVALID; last; }
      }
    } elsif ($state == ST_PIN) {
      if ($d ge "0" && $d le "9") {
        $entry .= $d;
      } elsif ($d eq "#") {
        if ($entry eq $pins[$acct % 8]) {
          $state = ST_ACCOUNT;
        } else {
          $tries++;
          if ($tries == 3) { $outcome = OUT_LOCKED; last; }
          $entry = "";
        }
      } elsif ($d eq "*") { $entry = ""; }
    } elsif ($state == ST_ACCOUNT) {
      if ($d eq "1") { $prompts += int($balances[$acct] / 100) % 5; }
      elsif ($d eq "2") { $state = ST_AMOUNT; $amount = 0; }
      elsif ($d eq "3") { $state = ST_MAIN; }
      elsif ($d eq "9") { $outcome = OUT_GOODBYE; last; }
      else {
        $bad++;
        if ($bad == 3) { $outcome = OUT_INVALID; last; }
      }
    } elsif ($state == ST_AMOUNT) {
      if ($d eq "#") { $state = ST_CONFIRM; }
      elsif ($d eq "*") { $state = ST_ACCOUNT; }
      else {
        $amount = $amount * 10 + $d if $amount < 100000;
      }
    } elsif ($state == ST_CONFIRM) {
      if ($d eq "1") {
        if ($amount <= $balances[$acct]) {
          $balances[$acct] -= $amount;
          $paid += $amount;
        }
        $state = ST_ACCOUNT;
      } elsif ($d eq "2" || $d eq "*") { $state = ST_ACCOUNT; }
    }
  }
  return $outcome;
}

my @pieces = split / /, "1 1234# 4321# 2 1 250# 1 * 9 0 7 # 3 2 75# 1# 8 2 5511# 1 3 12*";
my ($seed, $check) = (5, 0);
for my $i (1 .. 100000) {
  my $keys = "";
  my $n = 4 + $i % 9;
  for my $j (1 .. $n) {
    $seed = ($seed * 37 + 11) % 10007;
    $keys .= $pieces[$seed % 22];
  }
  my $acct = $seed % 100;
  my $r = run_call($keys, $acct);
  $outcomes[$r]++;
  $check = ($check * 5 + $r * 7 + length($keys)) % 1000003;
}
print join(" ", @outcomes), " $paid $prompts $check\n";
