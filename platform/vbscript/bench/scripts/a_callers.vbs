' Caller statistics: calls from a pool of numbers counted per caller in dictionaries, repeat callers flagged, idle callers expired and the busiest found by walking the keys.
Dim calls, secs, last, flagged, seed, t, num, d, n, k, keys, i, top, topN, total, check, expired
Set calls = CreateObject("Scripting.Dictionary")
Set secs = CreateObject("Scripting.Dictionary")
Set last = CreateObject("Scripting.Dictionary")
Set flagged = CreateObject("Scripting.Dictionary")
seed = 3: check = 0: expired = 0
For t = 1 To 200000
  seed = (seed * 171 + 11) Mod 30269
  If seed Mod 4 = 0 Then
    num = "07700" & (900100 + (seed \ 4) Mod 60)
  Else
    num = "0113" & (4960000 + (seed * 7) Mod 24000)
  End If
  d = 10 + (seed * 13) Mod 600
  If calls.Exists(num) Then
    n = calls(num) + 1
    calls(num) = n
    secs(num) = secs(num) + d
    If n = 5 Then flagged.Add num, t
  Else
    calls.Add num, 1
    secs.Add num, d
  End If
  last(num) = t
  If t Mod 20000 = 0 Then
    keys = last.Keys
    For i = 0 To UBound(keys)
      k = keys(i)
      If t - last(k) > 6000 Then
        calls.Remove k: secs.Remove k: last.Remove k
        If flagged.Exists(k) Then flagged.Remove k
        expired = expired + 1
      End If
    Next
    top = "": topN = 0
    For Each k In calls
      n = calls(k)
      If n > topN Or (n = topN And k < top) Then top = k: topN = n
    Next
    total = 0
    For Each d In secs.Items
      total = total + d
    Next
    check = (check * 31 + calls.Count + flagged.Count + topN + secs(top) Mod 1000 + CLng(Right(top, 4)) + total Mod 977) Mod 1000003
  End If
Next
WScript.Echo calls.Count & " " & flagged.Count & " " & expired & " " & top & " " & check
