# Dial records rewritten: each "name|number|prompt" line is split, the number stripped of punctuation, its country code and extension cut off, check-lettered and masked, the prompt's words recased, and the record joined again.
use strict;
use warnings;
my @names = ("  Alice Smith", "bob JONES ", " Carol de Vries", "DAVE O'Neil  ", "carol de vries");
my @prompts = ("press ONE for sales", " Press two For support ", "say the NAME of the person ", "enter your PIN then hash");
sub trim { my $t = shift; $t =~ s/^ +//; $t =~ s/ +$//; return $t; }
my ($s, $h) = (7, 0);
for my $i (1 .. 25000) {
  $s = ($s * 1103 + 12345) % 65536;
  my $t = $s % 3;
  my $raw;
  if ($t == 0) {
    $raw = "+44 (" . ($s % 90 + 10) . ") " . $s . "-" . ($s % 977);
  } elsif ($t == 1) {
    $raw = "0049 " . $s . " " . ($s % 977);
  } else {
    $raw = "(0" . ($s % 90 + 10) . ") " . $s . "-" . ($s % 97);
  }
  $raw = $raw . " x" . ($s % 300) if $s % 5 == 0;
  my $rec = $names[$i % 5] . "|" . $raw . "|" . $prompts[$s % 4];
  my @f = split /\|/, $rec, -1;
  my $nm = trim($f[0]);
  my $num = trim($f[1]);
  $num =~ s/-//g; $num =~ s/ //g; $num =~ s/\(//g; $num =~ s/\)//g;
  my $k = rindex($num, "x");
  my $ext;
  if ($k >= 0) {
    $ext = substr($num, $k + 1);
    $num = substr($num, 0, $k);
  } else {
    $ext = "";
  }
  $num = "00" . substr($num, 1) if substr($num, 0, 1) eq "+";
  my $cc;
  if (substr($num, 0, 2) eq "00") {
    $cc = substr($num, 2, 2);
    $num = "0" . substr($num, 4);
  } else {
    $cc = "44";
  }
  my $sum = 0;
  for my $j (1 .. length($num)) {
    $sum += (ord(substr($num, $j - 1, 1)) - 48) * ($j % 3 + 1);
  }
  my $chk = chr(65 + $sum % 26);
  my @words = split / /, trim($prompts[$s % 4]), -1;
  for my $j (0 .. $#words) {
    my $w = $words[$j];
    if (lc($w) eq "pin") {
      $words[$j] = uc($w);
    } else {
      $words[$j] = uc(substr($w, 0, 1)) . lc(substr($w, 1));
    }
  }
  my $outl = join(";", uc(substr($nm, 0, 1)) . lc(substr($nm, 1)), $cc,
    substr($num, 0, 4) . "***" . substr($num, -2) . $chk, $ext, join(" ", @words));
  my $cmp = lc($nm) cmp $names[4];
  $h = ($h * 31 + length($outl) + ord(substr($outl, -1)) + index($outl, "For") + 1 + $cmp + 1) % 1000003;
}
print "$h\n";
