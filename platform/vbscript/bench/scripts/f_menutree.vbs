' A voice menu tree held in arrays (first child, next sibling, prompt length): its depth and the listening time over every path found by recursion, then the ways a caller can key a total from keys of limited value counted by a recursion memoised in a Dictionary.
Const NNODES = 4000
Dim firstChild(3999), nextSib(3999), promptLen(3999), memo

Sub BuildTree(seed)
  Dim i, p, s
  s = seed
  For i = 0 To NNODES - 1
    firstChild(i) = -1: nextSib(i) = -1
  Next
  promptLen(0) = 3
  For i = 1 To NNODES - 1
    s = (s * 1103 + 12345) Mod 65536
    p = s Mod i
    nextSib(i) = firstChild(p)
    firstChild(p) = i
    promptLen(i) = 2 + s Mod 7
  Next
End Sub

Function Depth(n)
  Dim c, d, best
  best = 0
  c = firstChild(n)
  Do While c >= 0
    d = Depth(c)
    If d > best Then best = d
    c = nextSib(c)
  Loop
  Depth = best + 1
End Function

Function PathTime(n, soFar)
  Dim c, total, here
  here = soFar + promptLen(n)
  c = firstChild(n)
  If c < 0 Then
    PathTime = here
  Else
    total = 0
    Do While c >= 0
      total = (total + PathTime(c, here)) Mod 1000003
      c = nextSib(c)
    Loop
    PathTime = total
  End If
End Function

Function Ways(n, k)
  Dim key, r
  If n = 0 Then
    Ways = 1
  ElseIf n < 0 Or k = 0 Then
    Ways = 0
  Else
    key = n * 16 + k
    If memo.Exists(key) Then
      Ways = memo(key)
    Else
      r = (Ways(n, k - 1) + Ways(n - k, k)) Mod 1000003
      memo.Add key, r
      Ways = r
    End If
  End If
End Function

Dim round, h
h = 0
For round = 1 To 80
  BuildTree round * 7
  h = (h * 31 + Depth(0)) Mod 1000003
  h = (h * 31 + PathTime(0, 0)) Mod 1000003
Next
For round = 1 To 800
  Set memo = CreateObject("Scripting.Dictionary")
  h = (h * 31 + Ways(60 + round Mod 90, 3 + round Mod 9)) Mod 1000003
  h = (h * 31 + memo.Count) Mod 1000003
Next
WScript.Echo h
