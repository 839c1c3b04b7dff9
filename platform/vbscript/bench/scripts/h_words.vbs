' Prompt texts for amounts: numbers 0..999999 spoken as words ("one hundred twenty three thousand ...") from arrays of words, shown padded with Space, and prompt templates filled field by field, each "{name}" found with InStr and put in with Replace.
Dim ones, tens, fieldNames, fieldValues(3), templates

ones = Array("zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", _
  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen")
tens = Array("", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety")
fieldNames = Array("name", "amount", "calls", "queue")
templates = Array("Hello {name}, your balance is {amount} pounds.", _
  "{name}, you have {calls} new messages. Press one to hear them.", _
  "There are {calls} callers ahead of you in the {queue} queue, {name}.", _
  "You owe {amount} pounds. To pay {amount} pounds now, press two.")

Function BelowThousand(n)
  Dim s, r
  s = ""
  r = n Mod 100
  If n >= 100 Then s = ones(n \ 100) & " hundred"
  If r >= 20 Then
    s = s & " " & tens(r \ 10)
    If r Mod 10 > 0 Then s = s & " " & ones(r Mod 10)
  ElseIf r > 0 Then
    s = s & " " & ones(r)
  End If
  BelowThousand = Trim(s)
End Function

Function Speak(n)
  Dim s
  If n = 0 Then
    Speak = "zero"
    Exit Function
  End If
  s = ""
  If n >= 1000 Then s = BelowThousand(n \ 1000) & " thousand"
  If n Mod 1000 > 0 Then s = s & " " & BelowThousand(n Mod 1000)
  Speak = Trim(s)
End Function

Function FieldValue(key)
  Dim i
  FieldValue = ""
  For i = 0 To UBound(fieldNames)
    If fieldNames(i) = key Then
      FieldValue = fieldValues(i)
      Exit Function
    End If
  Next
End Function

Function Fill(tpl)
  Dim s, p, q, key
  s = tpl
  p = InStr(s, "{")
  Do While p > 0
    q = InStr(p, s, "}")
    key = Mid(s, p + 1, q - p - 1)
    s = Replace(s, "{" & key & "}", FieldValue(key))
    p = InStr(s, "{")
  Loop
  Fill = s
End Function

Function Capital(s)
  Capital = UCase(Mid(s, 1, 1)) & Mid(s, 2)
End Function

Dim names, i, n, words, line, text, h, seed
names = Array("Alice", "Bob", "Carol", "Dev", "Erin", "Farid", "Grace")
h = 0
seed = 7
For i = 1 To 20000
  seed = (seed * 1103 + 12345) Mod 65536
  n = (seed * 15 + i) Mod 1000000
  If i Mod 5 = 0 Then n = n Mod 1000
  words = Speak(n)
  line = Space(12 - Len(CStr(n))) & n & "  " & Capital(words)
  fieldValues(0) = names(i Mod 7)
  fieldValues(1) = words
  fieldValues(2) = Speak(i Mod 40)
  fieldValues(3) = Trim(Mid("sales   billing support ", (i Mod 3) * 8 + 1, 8))
  text = Fill(templates(i Mod 4))
  h = (h * 31 + Len(line) + Len(text) * 7 + InStr(text, "thousand") + (Len(text) - Len(Replace(text, " ", "")))) Mod 1000003
Next
WScript.Echo h
