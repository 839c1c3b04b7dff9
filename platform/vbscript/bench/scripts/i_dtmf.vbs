' A DTMF detector: each keyed digit is synthesized as a block of samples of its two tones with Sin (with line noise and some blocks silent or single-tone), the powers at the eight DTMF frequencies are found by the Goertzel recursion with coefficients from Cos, and the key is decided per block from the strongest row and column, their twist and their lead over the rest.
Const RATE = 8000, N = 205, PI = 3.14159265358979
Dim freqs, coeff(7), power(7), x(204), keys
freqs = Array(697, 770, 852, 941, 1209, 1336, 1477, 1633)
keys = "123A456B789C*0#D"

Sub Synthesize(rowF, colF, ampR, ampC)
  Dim i, wr, wc
  wr = 2 * PI * rowF / RATE
  wc = 2 * PI * colF / RATE
  For i = 0 To N - 1
    seed = (seed * 1103 + 12345) Mod 65536
    x(i) = ampR * Sin(wr * i) + ampC * Sin(wc * i) + ((seed Mod 200) - 100) / 800
  Next
End Sub

Sub Goertzel()
  Dim f, i, c, s0, s1, s2
  For f = 0 To 7
    c = coeff(f)
    s1 = 0: s2 = 0
    For i = 0 To N - 1
      s0 = x(i) + c * s1 - s2
      s2 = s1
      s1 = s0
    Next
    power(f) = s1 * s1 + s2 * s2 - c * s1 * s2
  Next
End Sub

Function Strongest(first)
  Dim f, best
  best = first
  For f = first + 1 To first + 3
    If power(f) > power(best) Then best = f
  Next
  Strongest = best
End Function

Function Decide()
  Dim r, c, f, pr, pc, ok
  Goertzel
  r = Strongest(0)
  c = Strongest(4)
  pr = power(r): pc = power(c)
  ok = pr > 400 And pc > 400 And pr < pc * 4 And pc < pr * 6
  For f = 0 To 7
    If f <> r And f <> c Then
      If power(f) * 8 > pr Or power(f) * 8 > pc Then ok = False
    End If
  Next
  If ok Then Decide = r * 4 + (c - 4) Else Decide = -1
End Function

Dim k, blk, seed, want, got, kind, good, wrong, silent, h, ampR, ampC
For k = 0 To 7
  coeff(k) = 2 * Cos(2 * PI * freqs(k) / RATE)
Next
seed = 5: good = 0: wrong = 0: silent = 0: h = 0
For blk = 1 To 3000
  seed = (seed * 1103 + 12345) Mod 65536
  want = seed Mod 16
  kind = (seed \ 16) Mod 10
  ampR = 0.5 + (seed Mod 7) / 20
  ampC = 0.6 + (seed Mod 5) / 20
  If kind = 0 Then ampR = 0: ampC = 0
  If kind = 1 Then ampC = 0
  Synthesize freqs(want \ 4), freqs(4 + want Mod 4), ampR, ampC
  got = Decide()
  If got < 0 Then
    silent = silent + 1
  ElseIf got = want Then
    good = good + 1
  Else
    wrong = wrong + 1
  End If
  If got >= 0 Then h = (h * 31 + Asc(Mid(keys, got + 1, 1))) Mod 1000003
  h = (h * 7 + Int(power(want \ 4)) + Int(power(4 + want Mod 4))) Mod 1000003
Next
WScript.Echo good & " " & wrong & " " & silent & " " & h
