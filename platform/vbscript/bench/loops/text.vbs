s = "the quick brown fox jumps over the lazy dog"
n = 0
For i = 1 To 300000
  p = InStr(s, "fox")
  w = UCase(Mid(s, p, 3))
  r = Replace(s, "lazy", "busy")
  a = Split(r, " ")
  n = n + p + Len(w) + Len(Join(a, "-")) + UBound(a)
Next
WScript.Echo n
