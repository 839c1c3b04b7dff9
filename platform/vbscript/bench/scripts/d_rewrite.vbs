' Dial records rewritten: each "name|number|prompt" line is split, the number stripped of punctuation, its country code and extension cut off, check-lettered and masked, the prompt's words recased, and the record joined again.
Dim names, prompts, s, i, t, raw, rec, f, nm, num, ext, cc, k, j, sum, chk, words, w, outl, h
names = Array("  Alice Smith", "bob JONES ", " Carol de Vries", "DAVE O'Neil  ", "carol de vries")
prompts = Array("press ONE for sales", " Press two For support ", "say the NAME of the person ", "enter your PIN then hash")
s = 7: h = 0
For i = 1 To 25000
  s = (s * 1103 + 12345) Mod 65536
  t = s Mod 3
  If t = 0 Then
    raw = "+44 (" & (s Mod 90 + 10) & ") " & s & "-" & (s Mod 977)
  ElseIf t = 1 Then
    raw = "0049 " & s & " " & (s Mod 977)
  Else
    raw = "(0" & (s Mod 90 + 10) & ") " & s & "-" & (s Mod 97)
  End If
  If s Mod 5 = 0 Then raw = raw & " x" & (s Mod 300)
  rec = names(i Mod 5) & "|" & raw & "|" & prompts(s Mod 4)
  f = Split(rec, "|")
  nm = Trim(f(0))
  num = Replace(Replace(Replace(Replace(Trim(f(1)), "-", ""), " ", ""), "(", ""), ")", "")
  k = InStrRev(num, "x")
  If k > 0 Then
    ext = Mid(num, k + 1)
    num = Left(num, k - 1)
  Else
    ext = ""
  End If
  If Left(num, 1) = "+" Then num = "00" & Mid(num, 2)
  If Left(num, 2) = "00" Then
    cc = Mid(num, 3, 2)
    num = "0" & Mid(num, 5)
  Else
    cc = "44"
  End If
  sum = 0
  For j = 1 To Len(num)
    sum = sum + (Asc(Mid(num, j, 1)) - 48) * (j Mod 3 + 1)
  Next
  chk = Chr(65 + sum Mod 26)
  words = Split(Trim(prompts(s Mod 4)), " ")
  For j = 0 To UBound(words)
    w = words(j)
    If LCase(w) = "pin" Then
      words(j) = UCase(w)
    Else
      words(j) = UCase(Left(w, 1)) & LCase(Mid(w, 2))
    End If
  Next
  outl = Join(Array(UCase(Left(nm, 1)) & LCase(Mid(nm, 2)), cc, Left(num, 4) & "***" & Right(num, 2) & chk, ext, Join(words, " ")), ";")
  h = (h * 31 + Len(outl) + Asc(Right(outl, 1)) + InStr(outl, "For") + StrComp(LCase(nm), names(4)) + 1) Mod 1000003
Next
WScript.Echo h
