' Number validation helpers over generated dialled numbers: NormalizeNumber strips spaces, dashes and brackets and turns a leading + into 00, IsValidExtension checks a short internal number, LuhnDigit works out a check digit and ZeroPad pads with zeros; each has a few locals and is called for every number.
Function NormalizeNumber(raw)
  Dim i, c, out, start
  out = ""
  start = 1
  If Left(raw, 1) = "+" Then
    out = "00"
    start = 2
  End If
  For i = start To Len(raw)
    c = Mid(raw, i, 1)
    If c <> " " And c <> "-" And c <> "(" And c <> ")" Then out = out & c
  Next
  NormalizeNumber = out
End Function

Function IsValidExtension(num)
  Dim i, c, ok
  ok = Len(num) >= 3 And Len(num) <= 5
  If ok Then ok = Left(num, 1) <> "0"
  i = 1
  Do While ok And i <= Len(num)
    c = Mid(num, i, 1)
    ok = c >= "0" And c <= "9"
    i = i + 1
  Loop
  IsValidExtension = ok
End Function

Function LuhnDigit(digits)
  Dim i, d, total, dbl
  total = 0
  dbl = True
  For i = Len(digits) To 1 Step -1
    d = Asc(Mid(digits, i, 1)) - 48
    If dbl Then
      d = d * 2
      If d > 9 Then d = d - 9
    End If
    total = total + d
    dbl = Not dbl
  Next
  LuhnDigit = (10 - total Mod 10) Mod 10
End Function

Function ZeroPad(n, width)
  Dim s
  s = CStr(n)
  Do While Len(s) < width
    s = "0" & s
  Loop
  ZeroPad = s
End Function

Function MakeRaw(kind, a, b)
  Select Case kind
    Case 0
      MakeRaw = "+44 " & ZeroPad(a Mod 1000, 3) & " " & ZeroPad(b, 4) & "-" & ZeroPad(a Mod 997, 3)
    Case 1
      MakeRaw = "(0161) " & ZeroPad(a Mod 1000, 3) & "-" & ZeroPad(b, 4)
    Case 2
      MakeRaw = CStr((a Mod 30000) \ 5)
    Case Else
      MakeRaw = ZeroPad(b Mod 100, 2) & Chr(65 + a Mod 26) & ZeroPad(a Mod 10, 1)
  End Select
End Function

Dim i, seed, kind, raw, num, chk, h, exts, total
seed = 5
h = 0
exts = 0
total = 0
For i = 1 To 30000
  seed = (seed * 1103 + 12345) Mod 65536
  kind = (seed \ 8) Mod 4
  raw = MakeRaw(kind, seed, i Mod 10000)
  num = NormalizeNumber(raw)
  If IsValidExtension(num) Then
    exts = exts + 1
    total = total + CLng(num)
    chk = 0
  Else
    chk = LuhnDigit(num)
  End If
  h = (h * 31 + Len(num) * 10 + chk) Mod 1000003
Next
WScript.Echo h & " " & exts & " " & total
