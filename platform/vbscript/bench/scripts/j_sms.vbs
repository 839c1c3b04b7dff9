' SMS text codec: messages built from words are percent-encoded and decoded back with Asc/Chr/Hex/Mid, cut into 160-character segments at word breaks with Left/Mid/InStrRev, and a record of each is joined and split with Join/Split.
Function Encode(text)
  Dim i, c, a, out
  out = ""
  For i = 1 To Len(text)
    c = Mid(text, i, 1)
    a = Asc(c)
    If (a >= 48 And a <= 57) Or (a >= 65 And a <= 90) Or (a >= 97 And a <= 122) Or c = "-" Or c = "." Or c = "_" Then
      out = out & c
    ElseIf c = " " Then
      out = out & "+"
    Else
      out = out & "%" & Right("0" & Hex(a), 2)
    End If
  Next
  Encode = out
End Function

Function Decode(text)
  Dim i, c, out
  out = ""
  i = 1
  Do While i <= Len(text)
    c = Mid(text, i, 1)
    If c = "+" Then
      out = out & " "
    ElseIf c = "%" Then
      out = out & Chr(CLng("&H" & Mid(text, i + 1, 2)))
      i = i + 2
    Else
      out = out & c
    End If
    i = i + 1
  Loop
  Decode = out
End Function

Function Segment(text)
  Dim parts(), n, rest, cut
  ReDim parts(7)
  n = 0
  rest = text
  Do While Len(rest) > 160
    cut = InStrRev(Left(rest, 161), " ")
    If cut = 0 Then
      parts(n) = Left(rest, 160)
      rest = Mid(rest, 161)
    Else
      parts(n) = Left(rest, cut - 1)
      rest = Mid(rest, cut + 1)
    End If
    n = n + 1
  Loop
  parts(n) = rest
  ReDim Preserve parts(n)
  Segment = parts
End Function

Dim words, wbuf(), seed, m, nw, j, msg, enc, dec, segs, s, rec, fields, h, nseg, bad, encTotal
words = Array("your", "call", "is", "important", "to", "us", "please", "hold", "the", "line", _
  "agent", "queue", "50%", "a&b", "why?", "tel:+441613", "#5", "[menu]", "caf=1", "ok")
seed = 7
h = 0
nseg = 0
bad = 0
encTotal = 0
For m = 1 To 1200
  seed = (seed * 1103 + 12345) Mod 65536
  nw = 10 + (seed \ 16) Mod 50
  ReDim wbuf(nw - 1)
  For j = 0 To nw - 1
    seed = (seed * 1103 + 12345) Mod 65536
    wbuf(j) = words((seed \ 16) Mod 20)
  Next
  msg = Join(wbuf, " ")
  enc = Encode(msg)
  dec = Decode(enc)
  If dec <> msg Then bad = bad + 1
  segs = Segment(msg)
  nseg = nseg + UBound(segs) + 1
  For Each s In segs
    h = (h * 31 + Len(s) + Asc(Right(s, 1))) Mod 1000003
  Next
  rec = Join(Array("44" & (7700000 + m), CStr(UBound(segs) + 1), CStr(Len(enc)), wbuf(0)), "|")
  fields = Split(rec, "|")
  h = (h * 31 + CLng(fields(2)) + Len(fields(3)) * CLng(fields(1)) + CLng(Right(fields(0), 3))) Mod 1000003
  encTotal = encTotal + Len(enc)
Next
WScript.Echo h & " " & nseg & " " & encTotal & " " & bad
