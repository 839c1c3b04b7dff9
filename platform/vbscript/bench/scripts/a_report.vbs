' A daily call-centre report: per-agent lines of padded columns (calls, answered, average talk time as m:ss, answer rate and a bar) under a centred title, totalled and put together as one text per day.
Function PadRight(s, n)
  PadRight = Left(s & Space(n), n)
End Function

Function PadLeft(s, n)
  PadLeft = Right(Space(n) & s, n)
End Function

Function MinSec(secs)
  MinSec = (secs \ 60) & ":" & Right("0" & (secs Mod 60), 2)
End Function

Dim firsts, names(23), rule, day, a, seed, calls, answered, talk, rate, line, report, title
Dim totCalls, totAns, totTalk, check, lines
firsts = Split("Ann,Bob,Cyd,Dee,Eve,Fay,Gus,Hal", ",")
For a = 0 To 23
  names(a) = firsts(a Mod 8) & " " & Chr(65 + a) & "."
Next
rule = String(48, "-")
seed = 1: check = 0
For day = 1 To 3000
  title = "Daily report, day " & day
  report = Space((48 - Len(title)) \ 2) & title & vbCrLf
  report = report & PadRight("Agent", 12) & PadLeft("Calls", 6) & PadLeft("Ans", 6) & PadLeft("Avg", 7) & _
    PadLeft("Rate", 6) & "  Bar" & vbCrLf & rule & vbCrLf
  totCalls = 0: totAns = 0: totTalk = 0
  For a = 0 To 23
    seed = (seed * 121 + 13) Mod 30011
    calls = 20 + seed Mod 60
    answered = calls - (seed \ 7) Mod 15
    talk = answered * (60 + (seed * 3) Mod 240)
    rate = (answered * 100) \ calls
    line = PadRight(names(a), 12) & PadLeft(calls, 6) & PadLeft(answered, 6) & PadLeft(MinSec(talk \ answered), 7) & _
      PadLeft(rate & "%", 6) & "  " & String(rate \ 10, "#")
    report = report & line & vbCrLf
    totCalls = totCalls + calls: totAns = totAns + answered: totTalk = totTalk + talk
  Next
  report = report & rule & vbCrLf & PadRight("Total", 12) & PadLeft(totCalls, 6) & PadLeft(totAns, 6) & _
    PadLeft(MinSec(totTalk \ totAns), 7) & PadLeft(((totAns * 100) \ totCalls) & "%", 6) & vbCrLf
  lines = Split(report, vbCrLf)
  check = (check * 7 + Len(report) + UBound(lines) + InStr(report, "100%") + InStr(report, "#########")) Mod 1000003
Next
WScript.Echo line & "|" & check
