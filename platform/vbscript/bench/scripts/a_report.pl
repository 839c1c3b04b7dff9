# A daily call-centre report: per-agent lines of padded columns (calls, answered, average talk time as m:ss, answer rate and a bar) under a centred title, totalled and put together as one text per day.
use strict; use warnings;
sub min_sec { my ($secs) = @_; return sprintf("%d:%02d", int($secs / 60), $secs % 60); }

my @firsts = split /,/, "Ann,Bob,Cyd,Dee,Eve,Fay,Gus,Hal";
my @names = map { $firsts[$_ % 8] . " " . chr(65 + $_) . "." } 0 .. 23;
my $rule = "-" x 48;
my ($seed, $check) = (1, 0);
my $line = "";
for my $day (1 .. 3000) {
  my $title = "Daily report, day $day";
  my $report = (" " x int((48 - length($title)) / 2)) . $title . "\r\n";
  $report .= sprintf("%-12s%6s%6s%7s%6s  Bar\r\n", "Agent", "Calls", "Ans", "Avg", "Rate") . $rule . "\r\n";
  my ($tot_calls, $tot_ans, $tot_talk) = (0, 0, 0);
  for my $a (0 .. 23) {
    $seed = ($seed * 121 + 13) % 30011;
    my $calls = 20 + $seed % 60;
    my $answered = $calls - int($seed / 7) % 15;
    my $talk = $answered * (60 + ($seed * 3) % 240);
    my $rate = int(($answered * 100) / $calls);
    $line = sprintf("%-12s%6d%6d%7s%6s  %s", $names[$a], $calls, $answered, min_sec(int($talk / $answered)),
      "$rate%", "#" x int($rate / 10));
    $report .= $line . "\r\n";
    $tot_calls += $calls; $tot_ans += $answered; $tot_talk += $talk;
  }
  $report .= $rule . "\r\n" . sprintf("%-12s%6d%6d%7s%6s\r\n", "Total", $tot_calls, $tot_ans,
    min_sec(int($tot_talk / $tot_ans)), int(($tot_ans * 100) / $tot_calls) . "%");
  my @lines = split /\r\n/, $report, -1;
  $check = ($check * 7 + length($report) + $#lines + index($report, "100%") + 1 + index($report, "#########") + 1) % 1000003;
}
print "$line|$check\n";
