' Calls counted per caller number (text keys), per extension (number keys) and per queue and hour in dictionaries of dictionaries; repeat callers found with Exists, quiet extensions removed, and the counts walked with For Each over Keys.
Dim byCaller, byExt, byQueue, qnames, s, i, caller, ext, q, hr, inner, k, total, repeats
Set byCaller = CreateObject("Scripting.Dictionary")
Set byExt = CreateObject("Scripting.Dictionary")
Set byQueue = CreateObject("Scripting.Dictionary")
qnames = Array("sales", "support", "billing", "retention", "callback")
s = 5: repeats = 0
For i = 1 To 400000
  s = (s * 1103 + 12345) Mod 65536
  caller = "0" & (7700000 + (s \ 8 + i) Mod 3000)
  If byCaller.Exists(caller) Then
    byCaller(caller) = byCaller(caller) + 1
    repeats = repeats + 1
  Else
    byCaller.Add caller, 1
  End If
  ext = 200 + (s + i) Mod 150
  byExt(ext) = byExt(ext) + 1
  q = qnames((s \ 4) Mod 5)
  hr = (i \ 10000) Mod 24
  If Not byQueue.Exists(q) Then byQueue.Add q, CreateObject("Scripting.Dictionary")
  Set inner = byQueue(q)
  inner(hr) = inner(hr) + 1
Next
For Each k In byExt.Keys
  If byExt(k) < 2660 Then byExt.Remove k
Next
total = 0
For Each k In byCaller.Keys
  total = (total + byCaller(k) * byCaller(k) + Len(k)) Mod 4000003
Next
For Each k In byExt.Keys
  total = (total + k * byExt(k)) Mod 4000003
Next
For Each q In byQueue.Keys
  Set inner = byQueue(q)
  For Each k In inner.Keys
    total = (total + Len(q) * (k + 1) * inner(k)) Mod 4000003
  Next
Next
WScript.Echo total & " " & byCaller.Count & " " & byExt.Count & " " & repeats
