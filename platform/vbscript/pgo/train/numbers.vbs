' Training script of the profile-guided build (pgo/): the number operators
' of each type (Integer, Long, Double and their mixes) in For, While and Do
' loops, at global scope and in a function's locals, so that the op handlers
' the whole programs of bench/scripts use little are laid out as run code too.
Function Mixed(n)
  Dim a, b, d, k
  a = 0: b = 0: d = 0.0
  For k = 1 To n
    a = (a + k * 7) Mod 32749
    b = b + k \ 3 - (k And 5) + (k Or 2) - (k Xor 9)
    d = d + (k * 0.25) / (k + 0.5) - Sqr(k) * 0.001
    If d > 1000000.0 Then d = d / 3.0
    If k Mod 3 = 0 And a >= 17 Then b = b - 1
  Next
  Mixed = a + b + Int(d)
End Function

x = 0.0: y = 1.0: i = 0: n = 0: t = 0
While i < 200000
  x = x + i / (i + 2.5) * 0.75 - i * 0.0001
  y = y * 1.000001 - 0.0000001
  If x > y Then t = t + 1
  i = i + 1
Wend
Do While n < 200000
  t = (t + n * 3) Mod 1000003
  n = n + 2
Loop
Do
  n = n - 7
  x = x - n / 4 + Abs(n) ^ 0.5 - Fix(x / 1000) + Round(y, 2)
Loop Until n < 0
For j = 0.5 To 30000 Step 0.75
  y = y + j * j / (j + 1) - CDbl(CLng(j)) + Sgn(j - 100)
Next
s = Mixed(300000)
WScript.Echo Int(x), Int(y), t, s
