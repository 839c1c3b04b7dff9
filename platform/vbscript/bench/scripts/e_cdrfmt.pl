# SIP call records rewritten: each "uri,seconds,disposition,queue" line is split, the caller and gateway cut out of the URI, the number's plus replaced and masked, the length shown as hh:mm:ss, the gateway as three digits, fields recased and joined by bars.
use strict;
sub trim { my $t = shift; $t =~ s/^ +//; $t =~ s/ +$//; return $t }
my @disps = (" answered", "No Answer ", "BUSY", " failed ");
my @queues = ("  Sales", "Support  ", " BILLING ");
my ($s, $h) = (3, 0);
for my $i (1 .. 60000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $line = "sip:+44" . (7000000 + $s * 3) . "\@gw" . ($s % 40) . ".example.net;tag=" . ($s % 977) . "," . (($s * 7) % 5000) . "," . $disps[$s % 4] . "," . $queues[$i % 3];
  my @f = split /,/, $line;
  my $uri = $f[0];
  my $at = index($uri, "@");
  my $semi = index($uri, ";");
  (my $user = substr($uri, 4, $at - 4)) =~ s/\+/00/g;
  my $host = substr($uri, $at + 1, $semi - $at - 1);
  my $tag = substr($uri, index($uri, "tag=") + 4);
  my $dur = $f[1] + 0;
  my $hms = sprintf("%02d:%02d:%02d", int($dur / 3600), int($dur / 60) % 60, $dur % 60);
  my $disp = uc(trim($f[2]));
  my $queue = lc(trim($f[3]));
  my $gw = sprintf("%03d", substr($host, 2, index($host, ".") - 2));
  my $outl = join("|", substr($user, 0, 4) . "****" . substr($user, -3), $gw, $hms, $disp, $queue, $tag);
  $h = ($h * 31 + length($outl) + index($outl, "ANSWER") + 1 + index($outl, ":") + 1 + length($tag)) % 1000003;
}
print "$h\n";
