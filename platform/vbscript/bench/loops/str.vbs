s = "": t = 0
For i = 1 To 10000000
  s = s & "ab"
  If Len(s) >= 1000 Then t = t + Len(s): s = ""
Next
WScript.Echo t + Len(s)
