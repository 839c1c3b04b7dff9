' PINs a caller can key by moving to a neighbouring key each time: a recursive Sub builds each PIN's text digit by digit from a keypad adjacency table and counts and hashes the complete ones; then account tokens checked by a recursive modular power.
Dim neighbours, count, h
neighbours = Array("8", "24", "135", "26", "157", "2468", "359", "48", "5790", "68")

Sub Extend(pin, last, left)
  Dim nb, k, d
  If left = 0 Then
    count = count + 1
    h = (h * 31 + CLng(Right(pin, 4))) Mod 1000003
    Exit Sub
  End If
  nb = neighbours(last)
  For k = 1 To Len(nb)
    d = Mid(nb, k, 1)
    Extend pin & d, CInt(d), left - 1
  Next
End Sub

Function PowMod(b, e, m)
  Dim t
  If e = 0 Then
    PowMod = 1
  ElseIf e Mod 2 = 0 Then
    t = PowMod(b, e \ 2, m)
    PowMod = (t * t) Mod m
  Else
    PowMod = (b * PowMod(b, e - 1, m)) Mod m
  End If
End Function

Dim length, first, total, acct, tok, th
total = 0
For length = 4 To 10
  For first = 0 To 9
    count = 0: h = 0
    Extend CStr(first), first, length - 1
    total = (total * 7 + count * 13 + h) Mod 1000003
  Next
Next
th = 0
For acct = 1 To 60000
  tok = PowMod(acct Mod 30011, 1000 + acct Mod 977, 30011)
  th = (th * 17 + tok) Mod 1000003
Next
WScript.Echo total & " " & th
