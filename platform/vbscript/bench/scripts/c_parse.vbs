' Keyed-in sums of digits with + - * and brackets, made up by a recursive generator, then parsed by recursive descent and worked out modulo 10007.
Dim src, pos, seed

Function Rand(n)
  seed = (seed * 1103 + 12345) Mod 65536
  Rand = (seed \ 16) Mod n
End Function

Function Gen(depth)
  Dim k, a, op, b
  k = Rand(10)
  If depth = 0 Or k < 2 Then
    Gen = CStr(Rand(1000))
  ElseIf k < 3 Then
    Gen = "(" & Gen(depth - 1) & ")"
  Else
    a = Gen(depth - 1)
    op = Mid("+-*", Rand(3) + 1, 1)
    b = Gen(depth - 1)
    Gen = a & op & b
  End If
End Function

Function ParseExpr()
  Dim v, c
  v = ParseTerm()
  Do While pos <= Len(src)
    c = Mid(src, pos, 1)
    If c = "+" Then
      pos = pos + 1
      v = (v + ParseTerm()) Mod 10007
    ElseIf c = "-" Then
      pos = pos + 1
      v = (v - ParseTerm() + 10007) Mod 10007
    Else
      Exit Do
    End If
  Loop
  ParseExpr = v
End Function

Function ParseTerm()
  Dim v
  v = ParseFactor()
  Do While pos <= Len(src)
    If Mid(src, pos, 1) <> "*" Then Exit Do
    pos = pos + 1
    v = (v * ParseFactor()) Mod 10007
  Loop
  ParseTerm = v
End Function

Function ParseFactor()
  Dim v, c
  If Mid(src, pos, 1) = "(" Then
    pos = pos + 1
    v = ParseExpr()
    pos = pos + 1
  Else
    v = 0
    Do While pos <= Len(src)
      c = Mid(src, pos, 1)
      If c < "0" Or c > "9" Then Exit Do
      v = v * 10 + Asc(c) - 48
      pos = pos + 1
    Loop
  End If
  ParseFactor = v
End Function

Dim exprs(299), i, round, h
seed = 1
For i = 0 To 299
  exprs(i) = Gen(8)
Next
h = 0
For round = 1 To 20
  For i = 0 To 299
    src = exprs(i)
    pos = 1
    h = (h * 31 + ParseExpr() + round) Mod 1000003
  Next
Next
WScript.Echo h
