' Recursion over routing data: a recursive quickselect finds the median and 90th-percentile queue wait in a copy of an array, and a recursive depth-first walk of a routing tree (first-child and next-sibling indexes in arrays) lists every leaf's path length and hop count.
Function QuickSelect(a, lo, hi, k)
  Dim mid, pivot, i, store, t
  If lo = hi Then
    QuickSelect = a(lo)
    Exit Function
  End If
  mid = (lo + hi) \ 2
  pivot = a(mid)
  a(mid) = a(hi)
  a(hi) = pivot
  store = lo
  For i = lo To hi - 1
    If a(i) < pivot Then
      t = a(i)
      a(i) = a(store)
      a(store) = t
      store = store + 1
    End If
  Next
  a(hi) = a(store)
  a(store) = pivot
  If k = store Then
    QuickSelect = pivot
  ElseIf k < store Then
    QuickSelect = QuickSelect(a, lo, store - 1, k)
  Else
    QuickSelect = QuickSelect(a, store + 1, hi, k)
  End If
End Function

Dim firstChild(), nextSibling(), hopCost(), pathLen(), nNodes, leaves, maxDepth, h

Sub Walk(node, depth, dist)
  Dim c
  c = firstChild(node)
  If c = -1 Then
    pathLen(leaves) = dist
    leaves = leaves + 1
    If depth > maxDepth Then maxDepth = depth
    Exit Sub
  End If
  Do While c <> -1
    Walk c, depth + 1, dist + hopCost(c)
    c = nextSibling(c)
  Loop
End Sub

Dim waits(300), work, i, p, seed, trial, med, p90, round, total
seed = 17
For i = 0 To 300
  seed = (seed * 1103 + 12345) Mod 65536
  waits(i) = (seed \ 8) Mod 600
Next
h = 0
For trial = 1 To 1500
  seed = (seed * 1103 + 12345) Mod 65536
  waits(seed Mod 301) = (seed \ 8) Mod 600
  work = waits
  med = QuickSelect(work, 0, 300, 150)
  p90 = QuickSelect(work, 0, 300, 270)
  h = (h * 31 + med * 7 + p90) Mod 1000003
Next

nNodes = 3000
ReDim firstChild(nNodes - 1), nextSibling(nNodes - 1), hopCost(nNodes - 1), pathLen(nNodes - 1)
For i = 0 To nNodes - 1
  firstChild(i) = -1
  nextSibling(i) = -1
Next
hopCost(0) = 0
For i = 1 To nNodes - 1
  seed = (seed * 1103 + 12345) Mod 65536
  p = i \ 2 + (seed \ 4) Mod ((i + 1) \ 2)
  hopCost(i) = 1 + (seed \ 64) Mod 9
  nextSibling(i) = firstChild(p)
  firstChild(p) = i
Next
For round = 1 To 160
  hopCost(round * 37 Mod nNodes) = 1 + round Mod 9
  leaves = 0
  maxDepth = 0
  Walk 0, 0, 0
  total = 0
  For i = 0 To leaves - 1
    total = total + pathLen(i)
    h = (h * 31 + pathLen(i)) Mod 1000003
  Next
  h = (h * 31 + leaves + maxDepth + total Mod 1000) Mod 1000003
Next
WScript.Echo h & " " & leaves & " " & maxDepth & " " & total
