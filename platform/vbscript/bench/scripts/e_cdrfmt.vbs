' SIP call records rewritten: each "uri,seconds,disposition,queue" line is split, the caller and gateway cut out of the URI, the number's plus replaced and masked, the length shown as hh:mm:ss, the gateway as three digits, fields recased and joined by bars.
Dim disps, queues, s, i, line, f, uri, at, semi, user, host, tag, dur, hms, disp, queue, gw, outl, h
disps = Array(" answered", "No Answer ", "BUSY", " failed ")
queues = Array("  Sales", "Support  ", " BILLING ")
s = 3: h = 0
For i = 1 To 60000
  s = (s * 1103 + 12345) Mod 65536
  line = "sip:+44" & (7000000 + s * 3) & "@gw" & (s Mod 40) & ".example.net;tag=" & (s Mod 977) & "," & ((s * 7) Mod 5000) & "," & disps(s Mod 4) & "," & queues(i Mod 3)
  f = Split(line, ",")
  uri = f(0)
  at = InStr(uri, "@")
  semi = InStr(uri, ";")
  user = Replace(Mid(uri, 5, at - 5), "+", "00")
  host = Mid(uri, at + 1, semi - at - 1)
  tag = Mid(uri, InStr(uri, "tag=") + 4)
  dur = CLng(f(1))
  hms = Right("0" & (dur \ 3600), 2) & ":" & Right("0" & ((dur \ 60) Mod 60), 2) & ":" & Right("0" & (dur Mod 60), 2)
  disp = UCase(Trim(f(2)))
  queue = LCase(Trim(f(3)))
  gw = Right("000" & Mid(host, 3, InStr(host, ".") - 3), 3)
  outl = Join(Array(Left(user, 4) & "****" & Right(user, 3), gw, hms, disp, queue, tag), "|")
  h = (h * 31 + Len(outl) + InStr(outl, "ANSWER") + InStr(outl, ":") + Len(tag)) Mod 1000003
Next
WScript.Echo h
