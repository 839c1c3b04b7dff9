' Keys made with &: stored by d(k) = v, read back by keys made again, the
' items summed over d.Keys and d.Items, half of the keys removed.
Dim d, i, s, t, n, k, v
Set d = CreateObject("Scripting.Dictionary")
For i = 1 To 100000
  d("k" & i) = i
Next
s = 0
For i = 1 To 100000
  s = s + d("k" & (i * 7 Mod 100000 + 1))
Next
t = 0
For Each k In d.Keys
  t = t + d(k)
Next
n = 0
For Each v In d.Items
  n = n + v
Next
For i = 1 To 100000 Step 2
  d.Remove "k" & i
Next
WScript.Echo d.Count, s, t, n, d.Exists("k2"), d.Exists("k3")
