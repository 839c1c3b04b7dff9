' Prompt templates filled in: each {name}, {amount} and {date} field found by scanning with InStr and Mid and put in with Replace, amounts spoken as pounds and pence in words, callers' names trimmed and recased with UCase and LCase, a receipt line padded with String and Space, and every filled prompt wrapped to 40 columns at word breaks.
Dim ones, tens, months, templates, rawNames

ones = Array("zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", _
  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen")
tens = Array("", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety")
months = Array("January", "February", "March", "April", "May", "June", "July", "August", _
  "September", "October", "November", "December")
templates = Array("Good morning {Name}. Your payment of {amount} was received on {date} and your account is now up to date.", _
  "{NAME}, we could not take {amount} on {date}. Please call us back or press one to pay {amount} now.", _
  "Thank you {name}. A refund of {Amount} will reach your card within five working days of {date}.", _
  "Your next bill of {amount} is due on {DATE}. To hear it again press star, {name}.")
rawNames = Array("  aLIce ", "BOB", " carol", "dEv  ", "  ERIN  ", "farid", " Grace ", "heNRY")

Function Words(ByVal n)
  Dim s, r
  s = ""
  If n >= 1000 Then
    s = Words(n \ 1000) & " thousand"
    n = n Mod 1000
    If n = 0 Then
      Words = s
      Exit Function
    End If
  End If
  If n >= 100 Then
    s = s & " " & ones(n \ 100) & " hundred"
    n = n Mod 100
    If n > 0 Then s = s & " and"
  End If
  If n >= 20 Then
    s = s & " " & tens(n \ 10)
    If n Mod 10 > 0 Then s = s & "-" & ones(n Mod 10)
  ElseIf n > 0 Or s = "" Then
    s = s & " " & ones(n)
  End If
  Words = Trim(s)
End Function

Function SpokenAmount(pence)
  Dim pounds, p, s
  pounds = pence \ 100
  p = pence Mod 100
  s = Words(pounds) & " pound"
  If pounds <> 1 Then s = s & "s"
  If p > 0 Then s = s & " and " & Words(p) & " pence"
  SpokenAmount = s
End Function

Function Ordinal(d)
  Dim suffix
  suffix = "th"
  If d Mod 10 = 1 And d <> 11 Then suffix = "st"
  If d Mod 10 = 2 And d <> 12 Then suffix = "nd"
  If d Mod 10 = 3 And d <> 13 Then suffix = "rd"
  Ordinal = d & suffix
End Function

Function ProperName(raw)
  Dim t
  t = Trim(raw)
  ProperName = UCase(Left(t, 1)) & LCase(Mid(t, 2))
End Function

Function Fill(tpl, name, amount, theDate)
  Dim s, p, q, field, value
  s = tpl
  p = InStr(s, "{")
  Do While p > 0
    q = InStr(p, s, "}")
    field = Mid(s, p, q - p + 1)
    Select Case LCase(field)
      Case "{name}"
        value = name
      Case "{amount}"
        value = amount
      Case "{date}"
        value = theDate
      Case Else
        value = ""
    End Select
    s = Replace(s, field, value)
    p = InStr(p + Len(value), s, "{")
  Loop
  Fill = s
End Function

Function Wrap(text, width, ByRef lines)
  Dim s, cut, line, h
  s = text
  h = 0
  lines = 0
  Do While Len(s) > width
    cut = InStrRev(Left(s, width + 1), " ")
    line = Left(s, cut - 1)
    s = Mid(s, cut + 1)
    line = line & Space(width - Len(line)) & "|"
    h = (h * 7 + Len(Trim(line)) + Asc(line)) Mod 1000003
    lines = lines + 1
  Loop
  lines = lines + 1
  Wrap = (h * 7 + Len(s)) Mod 1000003
End Function

Dim i, seed, pence, day, month, name, amount, theDate, text, receipt, lines, h, w
h = 0
seed = 11
For i = 1 To 12000
  seed = (seed * 1103 + 12345) Mod 65536
  pence = (seed * 7 + i) Mod 250000
  If i Mod 6 = 0 Then pence = pence Mod 100
  day = seed Mod 28 + 1
  month = (seed \ 28) Mod 12
  name = ProperName(rawNames(i Mod 8))
  amount = SpokenAmount(pence)
  theDate = "the " & Ordinal(day) & " of " & months(month)
  text = Fill(templates(i Mod 4), name, amount, theDate)
  w = Wrap(text, 40, lines)
  receipt = Left(UCase(name) & " " & String(20, "."), 20) & Right(Space(10) & (pence \ 100) & "." & Right("0" & (pence Mod 100), 2), 10)
  h = (h * 31 + w + lines * 101 + Len(text) + InStr(text, "pence") + Len(Replace(receipt, ".", ""))) Mod 1000003
Next
WScript.Echo h
