x = 0.0: i = 0
While i < 5000000
  x = x + (i * 0.5) / (i + 1.5)
  i = i + 1
Wend
WScript.Echo Int(x)
