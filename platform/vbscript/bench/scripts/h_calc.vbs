' Charging rules written as arithmetic in text ("(mins + 5) / 6 * 6 * rate / 60 + conn"), worked out for many calls by a recursive descent parser: ParseExpr, ParseTerm and ParseFactor share a global position, read characters with Mid, skip blanks, and look the call's figures up by name.
Dim src, pos, varNames, varValues(3)
varNames = Array("mins", "rate", "conn", "band")

Sub SkipBlanks()
  Do While pos <= Len(src)
    If Mid(src, pos, 1) <> " " Then Exit Do
    pos = pos + 1
  Loop
End Sub

Function Lookup(name)
  Dim i
  For i = 0 To UBound(varNames)
    If varNames(i) = name Then
      Lookup = varValues(i)
      Exit Function
    End If
  Next
  Lookup = 0
End Function

Function ParseExpr()
  Dim v, op
  v = ParseTerm()
  Do
    SkipBlanks
    op = Mid(src, pos, 1)
    If op = "+" Then
      pos = pos + 1
      v = v + ParseTerm()
    ElseIf op = "-" Then
      pos = pos + 1
      v = v - ParseTerm()
    Else
      Exit Do
    End If
  Loop
  ParseExpr = v
End Function

Function ParseTerm()
  Dim v, op, d
  v = ParseFactor()
  Do
    SkipBlanks
    op = Mid(src, pos, 1)
    If op = "*" Then
      pos = pos + 1
      v = v * ParseFactor()
    ElseIf op = "/" Then
      pos = pos + 1
      d = ParseFactor()
      If d = 0 Then v = 0 Else v = v \ d
    ElseIf op = "%" Then
      pos = pos + 1
      d = ParseFactor()
      If d = 0 Then v = 0 Else v = v Mod d
    Else
      Exit Do
    End If
  Loop
  ParseTerm = v
End Function

Function ParseFactor()
  Dim c, v, start
  SkipBlanks
  c = Mid(src, pos, 1)
  If c = "(" Then
    pos = pos + 1
    v = ParseExpr()
    SkipBlanks
    pos = pos + 1
  ElseIf c >= "0" And c <= "9" Then
    v = 0
    Do While pos <= Len(src)
      c = Mid(src, pos, 1)
      If c < "0" Or c > "9" Then Exit Do
      v = v * 10 + CInt(c)
      pos = pos + 1
    Loop
  Else
    start = pos
    Do While pos <= Len(src)
      c = Mid(src, pos, 1)
      If c < "a" Or c > "z" Then Exit Do
      pos = pos + 1
    Loop
    v = Lookup(Mid(src, start, pos - start))
  End If
  ParseFactor = v
End Function

Function Evaluate(text)
  src = text
  pos = 1
  Evaluate = ParseExpr()
End Function

Dim rules, i, r, seed, v, h, total
rules = Array("12+3*(4-1)", _
  "mins * rate + conn", _
  "(mins + 5) / 6 * 6 * rate / 60 + conn", _
  "mins * rate - mins / 10 * (rate / 4)", _
  "((mins - 1) / 60 + 1) * 100 % 7 + rate * (3 + 4 * 2)", _
  "band * 100 + (mins % 60) * (rate + band) / 3", _
  "conn + (mins * (rate + 2 * band)) % 1000 / 10", _
  "(rate - band) * (mins - conn % 10) / 2")
seed = 3
h = 0
total = 0
For i = 1 To 3000
  seed = (seed * 1103 + 12345) Mod 65536
  varValues(0) = seed Mod 120 + 11
  varValues(1) = (seed \ 7) Mod 50 + 4
  varValues(2) = (seed \ 11) Mod 100
  varValues(3) = i Mod 4
  For r = 0 To UBound(rules)
    v = Evaluate(rules(r))
    total = total + v
    h = (h * 31 + Abs(v) Mod 100000) Mod 1000003
  Next
Next
WScript.Echo h & " " & total
