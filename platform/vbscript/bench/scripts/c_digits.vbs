' Digit strings a caller keys in, checked and shown by small helpers: digits only, a Luhn check digit, amounts as pounds and pence, durations as m:ss, numbers padded with zeros.
Function IsDigits(t)
  Dim i, c
  IsDigits = Len(t) > 0
  For i = 1 To Len(t)
    c = Mid(t, i, 1)
    If c < "0" Or c > "9" Then
      IsDigits = False
      Exit Function
    End If
  Next
End Function

Function LuhnOk(t)
  Dim i, d, sum, dbl
  sum = 0: dbl = False
  For i = Len(t) To 1 Step -1
    d = Asc(Mid(t, i, 1)) - 48
    If dbl Then
      d = d * 2
      If d > 9 Then d = d - 9
    End If
    sum = sum + d
    dbl = Not dbl
  Next
  LuhnOk = (sum Mod 10 = 0)
End Function

Function PadZeros(n, width)
  PadZeros = Right("0000000000" & n, width)
End Function

Function Money(pence)
  Money = (pence \ 100) & "." & PadZeros(pence Mod 100, 2)
End Function

Function Duration(secs)
  Duration = (secs \ 60) & ":" & PadZeros(secs Mod 60, 2)
End Function

Dim s, i, t, shown, valid, h
s = 5: h = 0: valid = 0
For i = 1 To 50000
  s = (s * 1103 + 12345) Mod 65536
  t = PadZeros(s, 5) & PadZeros((s * 7) Mod 1000, 3)
  If s Mod 11 = 0 Then t = t & "#"
  If IsDigits(t) Then
    If LuhnOk(t) Then valid = valid + 1
  End If
  shown = Money(s * 3) & " " & Duration(s Mod 5400)
  h = (h * 31 + Len(t) + Len(shown) + Asc(Right(shown, 1)) - 48 + valid) Mod 1000003
Next
WScript.Echo h
