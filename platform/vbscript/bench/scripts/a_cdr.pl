# Call detail records: padded semicolon fields split and trimmed, numbers normalised and masked, durations priced by the dialled prefix, logged again comma-joined.
use strict; use warnings;
my @prefixes = split /,/, "0113,0207,07700,0800,0909,0161";
my @statuses = split /,/, "answered,BUSY,No Answer,Answered,ANSWERED,failed";
my @bands = split /,/, "peak, off peak,weekend ";
my ($seed, $check, $billed, $failed) = (17, 0, 0, 0);
my $line = "";
for my $i (1 .. 40000) {
  $seed = ($seed * 91 + 7) % 30011;
  my $rec = "  " . (70000 + $i) . " ; +44 113 " . (4960000 + $seed) . " ;" . $prefixes[$seed % 6] .
    (100000 + ($seed * 13) % 900000) . "; " . $statuses[$seed % 6] . " ; " .
    substr("0" . ($seed % 47), -2) . ":" . substr("0" . (($seed * 7) % 60), -2) . " ;" . $bands[$seed % 3];

  my @f = split /;/, $rec, -1;
  for my $x (@f) {
    $x =~ s/^ +//;
    $x =~ s/ +$//;
  }
  (my $caller = $f[1]) =~ s/ //g;
  if (substr($caller, 0, 3) eq "+44") { $caller = "0" . substr($caller, 3); }
  my $called = $f[2];
  my $status = uc $f[3];
  my $p = index($f[4], ":");
  my $secs = substr($f[4], 0, $p) * 60 + substr($f[4], $p + 1);
  my $cost;
  if ($status eq "ANSWERED") {
    my $rate;
    if (substr($called, 0, 2) eq "07") {
      $rate = 12;
    } elsif (substr($called, 0, 4) eq "0800") {
      $rate = 0;
    } elsif (substr($called, 0, 2) eq "09") {
      $rate = 150;
    } else {
      $rate = 4;
    }
    if (index($f[5], "off") >= 0 || $f[5] eq "weekend") { $rate = int($rate / 2); }
    $cost = int(($secs + 59) / 60) * $rate;
    $billed++;
  } else {
    $cost = 0;
    if (index($status, "FAIL") == 0) { $failed++; }
  }
  $f[1] = substr($caller, 0, 5) . "XXX" . substr($caller, -3);
  (my $st = $status) =~ s/ /_/g;
  $f[3] = lc $st;
  $f[4] = $secs;
  (my $band = $f[5]) =~ s/ /-/g;
  $f[5] = $band . "=" . $cost;
  $line = join(",", @f);
  $check = ($check * 7 + length($line) + index($line, "XXX") + 1 + $cost) % 1000003;
}
print "$line $billed $failed $check\n";
