' A CSV field parser: customer rows with padded fields are split, trimmed and
' normalised (names as "LAST, First", cities in lower case, amounts in cents),
' then joined again as pipe-separated lines.
Function ParseRow(line)
  Dim f, i, name, sp, first, last
  f = Split(line, ",")
  For i = 0 To UBound(f)
    f(i) = Trim(f(i))
  Next
  name = f(1)
  sp = InStr(name, " ")
  first = Left(name, sp - 1)
  last = Mid(name, sp + 1)
  first = UCase(Left(first, 1)) & LCase(Mid(first, 2))
  last = UCase(Replace(last, "'", ""))
  f(1) = last & ", " & first
  f(2) = LCase(f(2))
  f(3) = Replace(f(3), ".", "")
  If Len(f(4)) = 0 Then f(4) = "N"
  ParseRow = Join(f, "|")
End Function

Dim firsts, lasts, cities, rows(199), i, seed, pass, s, check
firsts = Split("anna,BOB,carla,Dev,eric,fay,gus,hana", ",")
lasts = Split("smith,o'neil,jones,van dyke,li,garcia", ",")
cities = Split("Leeds,YORK,Bath,hull,Ely", ",")
seed = 3
For i = 0 To 199
  seed = (seed * 73 + 41) Mod 10007
  rows(i) = " " & (1000 + i) & " , " & firsts(seed Mod 8) & " " & lasts(seed Mod 6) & ",  " & _
    cities(seed Mod 5) & " ," & (seed Mod 500) & "." & Right("0" & (seed Mod 100), 2) & ", " & _
    Mid("Y N", seed Mod 3 + 1, 1)
Next
check = 0
For pass = 1 To 300
  For i = 0 To 199
    s = ParseRow(rows(i))
    check = (check * 7 + Len(s) + InStr(s, "|") + InStr(s, ", ")) Mod 1000003
  Next
Next
WScript.Echo ParseRow(rows(7)) & " " & check
