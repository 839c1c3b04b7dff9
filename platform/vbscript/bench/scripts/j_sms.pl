# SMS text codec: messages built from words are percent-encoded and decoded back with Asc/Chr/Hex/Mid, cut into 160-character segments at word breaks with Left/Mid/InStrRev, and a record of each is joined and split with Join/Split.
use strict;
use warnings;

sub encode {
  my ($text) = @_;
  my $out = "";
  for my $i (0 .. length($text) - 1) {
    my $c = substr($text, $i, 1);
    my $a = ord($c);
    if (($a >= 48 && $a <= 57) || ($a >= 65 && $a <= 90) || ($a >= 97 && $a <= 122) || $c eq "-" || $c eq "." || $c eq "_") {
      $out .= $c;
    } elsif ($c eq " ") {
      $out .= "+";
    } else {
      $out .= sprintf("%%%02X", $a);
    }
  }
  return $out;
}

sub decode {
  my ($text) = @_;
  my $out = "";
  my $i = 0;
  my $n = length($text);
  while ($i < $n) {
    my $c = substr($text, $i, 1);
    if ($c eq "+") {
      $out .= " ";
    } elsif ($c eq "%") {
      $out .= chr(hex(substr($text, $i + 1, 2)));
      $i += 2;
    } else {
      $out .= $c;
    }
    $i++;
  }
  return $out;
}

sub segment {
  my ($text) = @_;
  my @parts;
  my $rest = $text;
  while (length($rest) > 160) {
    my $cut = rindex(substr($rest, 0, 161), " ");
    if ($cut < 0) {
      push @parts, substr($rest, 0, 160);
      $rest = substr($rest, 160);
    } else {
      push @parts, substr($rest, 0, $cut);
      $rest = substr($rest, $cut + 1);
    }
  }
  push @parts, $rest;
  return @parts;
}

my @words = ("your", "call", "is", "important", "to", "us", "please", "hold", "the", "line",
  "agent", "queue", "50%", "a&b", "why?", "tel:+441613", "#5", "[menu]", "caf=1", "ok");
my ($seed, $h, $nseg, $bad, $enc_total) = (7, 0, 0, 0, 0);
for my $m (1 .. 1200) {
  $seed = ($seed * 1103 + 12345) % 65536;
  my $nw = 10 + int($seed / 16) % 50;
  my @wbuf;
  for my $j (0 .. $nw - 1) {
    $seed = ($seed * 1103 + 12345) % 65536;
    push @wbuf, $words[int($seed / 16) % 20];
  }
  my $msg = join(" ", @wbuf);
  my $enc = encode($msg);
  my $dec = decode($enc);
  $bad++ if $dec ne $msg;
  my @segs = segment($msg);
  $nseg += @segs;
  for my $s (@segs) {
    $h = ($h * 31 + length($s) + ord(substr($s, -1))) % 1000003;
  }
  my $rec = join("|", "44" . (7700000 + $m), scalar(@segs), length($enc), $wbuf[0]);
  my @fields = split(/\|/, $rec);
  $h = ($h * 31 + $fields[2] + length($fields[3]) * $fields[1] + substr($fields[0], -3)) % 1000003;
  $enc_total += length($enc);
}
print "$h $nseg $enc_total $bad\n";
