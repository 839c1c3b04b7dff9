' Phone numbers keyed in many ways brought to national form by small helper functions: punctuation stripped, an international prefix turned into the trunk zero (its kind handed back ByRef), a weighted check digit added, grouped for display, and Min/Max/Clamp scoring each one.
Function MinOf(ByVal a, ByVal b)
  If a < b Then MinOf = a Else MinOf = b
End Function

Function MaxOf(ByVal a, ByVal b)
  If a > b Then MaxOf = a Else MaxOf = b
End Function

Function Clamp(ByVal v, ByVal lo, ByVal hi)
  Clamp = MaxOf(lo, MinOf(v, hi))
End Function

Function Padded(ByVal n, ByVal width)
  Padded = Right("0000000000" & n, width)
End Function

Function StripPunct(ByVal raw)
  Dim i, c, out
  out = ""
  For i = 1 To Len(raw)
    c = Mid(raw, i, 1)
    If c >= "0" And c <= "9" Then
      out = out & c
    ElseIf c = "+" And i = 1 Then
      out = "+"
    End If
  Next
  StripPunct = out
End Function

Function Normalise(ByVal raw, ByRef kind)
  Dim d
  d = StripPunct(raw)
  If Left(d, 1) = "+" Then d = "00" & Mid(d, 2)
  If Left(d, 4) = "0044" Then d = "0" & Mid(d, 5)
  If Left(d, 2) = "00" Then
    kind = 1
  ElseIf Left(d, 1) = "0" And Len(d) >= 10 And Len(d) <= 11 Then
    kind = 0
  Else
    kind = 2
  End If
  Normalise = d
End Function

Function CheckDigit(ByVal digits)
  Dim i, w, sum, r
  sum = 0: w = 2
  For i = Len(digits) To 1 Step -1
    sum = sum + (Asc(Mid(digits, i, 1)) - 48) * w
    w = w + 1
    If w > 7 Then w = 2
  Next
  r = 11 - sum Mod 11
  If r = 11 Then
    CheckDigit = "0"
  ElseIf r = 10 Then
    CheckDigit = "X"
  Else
    CheckDigit = CStr(r)
  End If
End Function

Function Grouped(ByVal d)
  If Left(d, 2) = "02" Then
    Grouped = Left(d, 3) & " " & Mid(d, 4, 4) & " " & Mid(d, 8)
  Else
    Grouped = Left(d, 5) & " " & Mid(d, 6)
  End If
End Function

Dim s, i, raw, nat, kind, shown, score, h, counts(2), area, line
s = 11: h = 0
For i = 1 To 40000
  s = (s * 1103 + 12345) Mod 65536
  area = CStr(1100 + s Mod 8800)
  line = Padded((s * 17) Mod 1000000, 6)
  Select Case s Mod 6
    Case 0: raw = "+44 " & area & " " & line
    Case 1: raw = "0044-" & area & "-" & line
    Case 2: raw = "(0" & area & ") " & Left(line, 3) & " " & Mid(line, 4)
    Case 3: raw = "0" & area & "." & line
    Case 4: raw = "+33 1 " & line
    Case Else: raw = area & line
  End Select
  nat = Normalise(raw, kind)
  counts(kind) = counts(kind) + 1
  If kind = 0 Then
    shown = Grouped(nat) & "-" & CheckDigit(nat)
    score = Clamp(Len(shown) * 3 - s Mod 17, 10, 40)
  Else
    shown = nat
    score = Clamp(Len(nat), 0, 12)
  End If
  h = (h * 31 + score + Len(shown) + Asc(Right(shown, 1))) Mod 1000003
Next
h = (h * 31 + counts(0) * 7 + counts(1) * 3 + counts(2)) Mod 1000003
WScript.Echo h
