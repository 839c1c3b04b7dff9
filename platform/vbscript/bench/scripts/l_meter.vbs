' An audio level meter on a line: blocks of samples made by a tone oscillator recursion plus noise, passed through a biquad low-pass filter, scaled by an automatic gain control that follows the block's RMS level in dB towards a target with attack and decay constants, and metered as RMS and peak in dB (Sqr, Log, ^), with clipped samples counted.
Const BlockSize = 160
Const Target = -18
Const Attack = 0.5
Const Decay = 0.05

Dim buf(159), b0, b1, b2, a1, a2, x1, x2, o1, o2, gain, clipped, seed

Sub LowPassSetup(cutoff, rate)
  Dim w, alpha, cw, a0
  w = 2 * 3.14159265358979 * cutoff / rate
  cw = Cos(w)
  alpha = Sin(w) / (2 * 0.7071)
  a0 = 1 + alpha
  b0 = (1 - cw) / 2 / a0
  b1 = (1 - cw) / a0
  b2 = b0
  a1 = -2 * cw / a0
  a2 = (1 - alpha) / a0
End Sub

Sub MakeBlock(amp, freq, rate)
  Dim k, c2, y1, y2, y0, noise
  c2 = 2 * Cos(2 * 3.14159265358979 * freq / rate)
  y1 = Sin(2 * 3.14159265358979 * freq / rate)
  y2 = 0
  For k = 0 To BlockSize - 1
    seed = (seed * 1103 + 12345) Mod 65536
    noise = (seed / 65536 - 0.5) * 400
    buf(k) = amp * y1 + noise
    y0 = c2 * y1 - y2
    y2 = y1
    y1 = y0
  Next
End Sub

Sub FilterBlock()
  Dim k, s, o
  For k = 0 To BlockSize - 1
    s = buf(k)
    o = b0 * s + b1 * x1 + b2 * x2 - a1 * o1 - a2 * o2
    x2 = x1
    x1 = s
    o2 = o1
    o1 = o
    buf(k) = o
  Next
End Sub

Function ToDb(ByVal level)
  If level < 1 Then level = 1
  ToDb = 20 * Log(level / 32768) / Log(10)
End Function

Function MeterBlock(ByRef peakDb)
  Dim k, v, sum, peak
  sum = 0
  peak = 0
  For k = 0 To BlockSize - 1
    v = buf(k) * gain
    If v > 32767 Then
      v = 32767
      clipped = clipped + 1
    ElseIf v < -32768 Then
      v = -32768
      clipped = clipped + 1
    End If
    sum = sum + v * v
    If Abs(v) > peak Then peak = Abs(v)
  Next
  peakDb = ToDb(peak)
  MeterBlock = ToDb(Sqr(sum / BlockSize))
End Function

Sub AdjustGain(levelDb)
  Dim err, wanted
  err = Target - levelDb
  wanted = 10 ^ (err / 20)
  If err < 0 Then
    gain = gain * (1 + Attack * (wanted - 1))
  Else
    gain = gain * (1 + Decay * (wanted - 1))
  End If
  If gain < 0.05 Then gain = 0.05
  If gain > 20 Then gain = 20
End Sub

Dim blk, amp, freq, rms, peakDb, h, loud
LowPassSetup 3400, 8000
x1 = 0: x2 = 0: o1 = 0: o2 = 0
gain = 1
clipped = 0
seed = 9
h = 0
loud = 0
For blk = 1 To 6000
  amp = ((blk * 37) Mod 23) * 1500
  If blk Mod 11 = 0 Then amp = 0
  freq = 300 + (blk * 53) Mod 3000
  MakeBlock amp, freq, 8000
  FilterBlock
  rms = MeterBlock(peakDb)
  AdjustGain rms
  If peakDb > -6 Then loud = loud + 1
  h = (h * 31 + Int(rms * 10 + 2000) + Int(peakDb * 10 + 2000) * 3 + Int(gain * 1000)) Mod 1000003
Next
WScript.Echo clipped & " " & loud & " " & h
