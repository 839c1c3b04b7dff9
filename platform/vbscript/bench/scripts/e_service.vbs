' Service level of a queue as Doubles: call lengths and waits smoothed by fast and slow weighted moving averages, the share answered within 20 s per interval, and the 90th percentile of call length from a decaying bucketed histogram.
Const BUCKETS = 60
Dim hist(59), fast, slow, slAvg, calls, inTarget, weight, s, i, b, dur, wait, target, cum, p90, chk, sl
fast = 0: slow = 0: slAvg = 0: calls = 0: inTarget = 0: weight = 0: chk = 0
For b = 0 To BUCKETS - 1
  hist(b) = 0
Next
s = 11
For i = 1 To 480000
  s = (s * 1103 + 12345) Mod 65536
  dur = 20 + (s Mod 1000) / 7.3 + (s \ 1000) * 1.25
  wait = ((s \ 16) Mod 61) / 1.7
  fast = fast * 0.9 + dur * 0.1
  slow = slow * 0.99 + dur * 0.01
  calls = calls + 1
  If wait <= 20 Then inTarget = inTarget + 1
  b = Int(dur / 5)
  If b > BUCKETS - 1 Then b = BUCKETS - 1
  hist(b) = hist(b) + 1
  weight = weight + 1
  If i Mod 250 = 0 Then
    sl = inTarget / calls * 100
    slAvg = slAvg * 0.8 + sl * 0.2
    target = weight * 0.9
    cum = 0
    b = 0
    Do While cum + hist(b) < target
      cum = cum + hist(b)
      b = b + 1
    Loop
    p90 = (b + (target - cum) / hist(b)) * 5
    For b = 0 To BUCKETS - 1
      hist(b) = hist(b) * 0.75
    Next
    weight = weight * 0.75
    calls = 0: inTarget = 0
    chk = (chk * 7 + Int(p90 * 100) + Int(slAvg * 1000) + Int(fast * 10) + Int(slow * 10)) Mod 1000003
  End If
Next
WScript.Echo chk
