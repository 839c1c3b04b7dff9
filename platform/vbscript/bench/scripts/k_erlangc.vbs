' Agents needed per half hour by Erlang C in Doubles: each slot's traffic from its calls and handling time, the chance to wait from a sum of terms built by multiplying (no factorials), agents added in a Do loop until 80% are answered in 20 s (with Exp), then the average speed of answer and occupancy summed per day.
Const TARGET = 0.8
Const ANSWER_SECS = 20

Function WaitChance(a, n)
  Dim term, sum, k, top
  term = 1: sum = 0: k = 0
  Do While k < n
    sum = sum + term
    k = k + 1
    term = term * a / k
  Loop
  top = term * n / (n - a)
  WaitChance = top / (sum + top)
End Function

Dim day, slot, calls, aht, a, n, pw, sl, asa, occ, staffSum, asaDay, occPeak, h
h = 0: staffSum = 0
For day = 1 To 1500
  asaDay = 0: occPeak = 0
  For slot = 0 To 47
    calls = 20 + ((day * 13 + slot * 29) * 37) Mod 97
    If slot >= 16 And slot < 36 Then calls = calls * 3
    aht = 180 + (slot Mod 5) * 20 + day Mod 7
    a = calls * aht / 1800
    n = Int(a) + 1
    Do
      pw = WaitChance(a, n)
      sl = 1 - pw * Exp(-(n - a) * ANSWER_SECS / aht)
      If sl >= TARGET Then Exit Do
      n = n + 1
    Loop
    asa = pw * aht / (n - a)
    occ = a / n
    staffSum = staffSum + n
    asaDay = asaDay + asa * calls
    If occ > occPeak Then occPeak = occ
    h = (h * 31 + n * 7 + Int(asa * 100) + Int(occ * 1000)) Mod 1000003
  Next
  h = (h * 31 + Int(asaDay) + Int(occPeak * 10000)) Mod 1000003
Next
WScript.Echo staffSum & " " & h
