' Call detail records: padded semicolon fields split and trimmed, numbers normalised and masked, durations priced by the dialled prefix, logged again comma-joined.
Dim prefixes, statuses, bands, seed, i, j, rec, f, caller, called, status, p, secs, rate, cost, line, check, billed, failed
prefixes = Split("0113,0207,07700,0800,0909,0161", ",")
statuses = Split("answered,BUSY,No Answer,Answered,ANSWERED,failed", ",")
bands = Split("peak, off peak,weekend ", ",")
seed = 17: check = 0: billed = 0: failed = 0
For i = 1 To 40000
  seed = (seed * 91 + 7) Mod 30011
  rec = "  " & (70000 + i) & " ; +44 113 " & (4960000 + seed) & " ;" & prefixes(seed Mod 6) & _
    (100000 + (seed * 13) Mod 900000) & "; " & statuses(seed Mod 6) & " ; " & _
    Right("0" & (seed Mod 47), 2) & ":" & Right("0" & ((seed * 7) Mod 60), 2) & " ;" & bands(seed Mod 3)

  f = Split(rec, ";")
  For j = 0 To UBound(f)
    f(j) = Trim(f(j))
  Next
  caller = Replace(f(1), " ", "")
  If Left(caller, 3) = "+44" Then caller = "0" & Mid(caller, 4)
  called = f(2)
  status = UCase(f(3))
  p = InStr(f(4), ":")
  secs = CLng(Left(f(4), p - 1)) * 60 + CLng(Mid(f(4), p + 1))
  If status = "ANSWERED" Then
    If Left(called, 2) = "07" Then
      rate = 12
    ElseIf Left(called, 4) = "0800" Then
      rate = 0
    ElseIf Left(called, 2) = "09" Then
      rate = 150
    Else
      rate = 4
    End If
    If InStr(f(5), "off") > 0 Or f(5) = "weekend" Then rate = rate \ 2
    cost = ((secs + 59) \ 60) * rate
    billed = billed + 1
  Else
    cost = 0
    If InStr(status, "FAIL") = 1 Then failed = failed + 1
  End If
  f(1) = Left(caller, 5) & "XXX" & Right(caller, 3)
  f(3) = LCase(Replace(status, " ", "_"))
  f(4) = secs
  f(5) = Replace(f(5), " ", "-") & "=" & cost
  line = Join(f, ",")
  check = (check * 7 + Len(line) + InStr(line, "XXX") + cost) Mod 1000003
Next
WScript.Echo line & " " & billed & " " & failed & " " & check
