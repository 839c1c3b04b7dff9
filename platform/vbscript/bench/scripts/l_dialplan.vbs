' A dialling plan checked by recursion: each dialled string is matched against patterns such as "0[1-9]XXXXXXXX", "*7X#" and "9[0-8]." by a recursive Match(pattern, pi, number, ni) that backtracks over "." (one or more of anything), with X any digit, Z any of 1-9, N any of 2-9 and [..] a class of digits and ranges; the first rule matching each number routes it, and every rule's matches are counted.
Dim plan, hits(15), digits
plan = Array("112", "999", "0[1-9]XXXXXXXX", "00Z.", "*7X#", "*[2-69]X#", "*X*XX#", "[1-4]XXX", _
  "9[0-8].", "0800.", "N.5", "Z.[05]#", "[5-8]X.X", "X.")
digits = "0123456789"

Function InClass(cls, d)
  Dim k, c
  InClass = False
  k = 1
  Do While k <= Len(cls)
    c = Mid(cls, k, 1)
    If k + 2 <= Len(cls) And Mid(cls, k + 1, 1) = "-" Then
      If d >= c And d <= Mid(cls, k + 2, 1) Then
        InClass = True
        Exit Function
      End If
      k = k + 3
    Else
      If d = c Then
        InClass = True
        Exit Function
      End If
      k = k + 1
    End If
  Loop
End Function

Function Match(pattern, pi, number, ni)
  Dim c, d, q, k
  If pi > Len(pattern) Then
    Match = (ni > Len(number))
    Exit Function
  End If
  c = Mid(pattern, pi, 1)
  Match = False
  If c = "." Then
    For k = ni + 1 To Len(number) + 1
      If Match(pattern, pi + 1, number, k) Then
        Match = True
        Exit Function
      End If
    Next
    Exit Function
  End If
  If ni > Len(number) Then Exit Function
  d = Mid(number, ni, 1)
  If c = "[" Then
    q = InStr(pi, pattern, "]")
    If InClass(Mid(pattern, pi + 1, q - pi - 1), d) Then Match = Match(pattern, q + 1, number, ni + 1)
  ElseIf c = "X" Then
    If d >= "0" And d <= "9" Then Match = Match(pattern, pi + 1, number, ni + 1)
  ElseIf c = "Z" Then
    If d >= "1" And d <= "9" Then Match = Match(pattern, pi + 1, number, ni + 1)
  ElseIf c = "N" Then
    If d >= "2" And d <= "9" Then Match = Match(pattern, pi + 1, number, ni + 1)
  ElseIf c = d Then
    Match = Match(pattern, pi + 1, number, ni + 1)
  End If
End Function

Dim seed
seed = 3

Function NextRandom(n)
  seed = (seed * 1103 + 12345) Mod 65536
  NextRandom = (seed \ 16) Mod n
End Function

Function RandomDigits(n)
  Dim s, k
  s = ""
  For k = 1 To n
    s = s & Mid(digits, NextRandom(10) + 1, 1)
  Next
  RandomDigits = s
End Function

Function MakeNumber()
  Select Case NextRandom(8)
    Case 0
      MakeNumber = "0" & RandomDigits(10)
    Case 1
      MakeNumber = "*" & RandomDigits(2) & "#"
    Case 2
      MakeNumber = "9" & RandomDigits(NextRandom(7) + 4)
    Case 3
      MakeNumber = RandomDigits(4)
    Case 4
      MakeNumber = "00" & RandomDigits(NextRandom(6) + 7)
    Case 5
      MakeNumber = RandomDigits(NextRandom(9) + 3) & "#"
    Case 6
      MakeNumber = "*" & RandomDigits(1) & "*" & RandomDigits(2) & "#"
    Case Else
      MakeNumber = RandomDigits(NextRandom(12) + 1)
  End Select
End Function

Dim i, j, number, first, unrouted, h
h = 0
unrouted = 0
For i = 1 To 20000
  number = MakeNumber()
  first = -1
  For j = 0 To UBound(plan)
    If Match(plan(j), 1, number, 1) Then
      hits(j) = hits(j) + 1
      If first < 0 Then first = j
    End If
  Next
  If first < 0 Then unrouted = unrouted + 1
  h = (h * 31 + first + 2 + Len(number)) Mod 1000003
Next
For j = 0 To UBound(plan)
  h = (h * 31 + hits(j)) Mod 1000003
Next
WScript.Echo unrouted & " " & h
