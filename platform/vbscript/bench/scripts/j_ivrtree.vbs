' IVR menu tree of MenuNode objects (prompt, key, children held in an array property, action), walked by generated caller key presses: each step finds the child for the key, counts the visit with a method, runs a leaf's action, goes back to the top on * and replays the prompt on a bad key.
Class MenuNode
  Public Prompt, Key, Children, Count, Action, Visits

  Private Sub Class_Initialize()
    Children = Array()
    Count = 0
    Action = ""
    Visits = 0
  End Sub

  Public Sub AddChild(node)
    ReDim Preserve Children(Count)
    Set Children(Count) = node
    Count = Count + 1
  End Sub

  Public Function FindChild(k)
    Dim i
    Set FindChild = Nothing
    For i = 0 To Count - 1
      If Children(i).Key = k Then
        Set FindChild = Children(i)
        Exit Function
      End If
    Next
  End Function

  Public Sub Visit()
    Visits = Visits + 1
  End Sub
End Class

Dim nodes(), nNodes
ReDim nodes(199)
nNodes = 0

Function MakeNode(prompt, key, action)
  Dim n
  Set n = New MenuNode
  n.Prompt = prompt
  n.Key = key
  n.Action = action
  Set nodes(nNodes) = n
  nNodes = nNodes + 1
  Set MakeNode = n
End Function

Dim root, a, b, c, m1, m2, leaf, act
Set root = MakeNode("Welcome, please choose a service", "", "")
For a = 1 To 9
  Set m1 = MakeNode("Service " & a & " menu", CStr(a), "")
  root.AddChild m1
  For b = 1 To 4
    Set m2 = MakeNode("Service " & a & " option " & b, CStr(b), "")
    m1.AddChild m2
    For c = 1 To 3
      If c = 3 Then act = "transfer:operator" Else act = "queue:" & (a * 100 + b * 10 + c)
      Set leaf = MakeNode("Connecting you now", CStr(c), act)
      m2.AddChild leaf
    Next
  Next
Next

Dim keys, cl, seed, node, nxt, k, steps, h, bad, queued, transfers, hangups, i
keys = "0123456789*#"
seed = 21
h = 0
bad = 0
queued = 0
transfers = 0
hangups = 0
For cl = 1 To 80000
  Set node = root
  root.Visit
  For steps = 1 To 12
    seed = (seed * 1103 + 12345) Mod 65536
    k = Mid(keys, (seed \ 32) Mod 12 + 1, 1)
    If k = "#" Then
      hangups = hangups + 1
      Exit For
    ElseIf k = "*" Then
      Set node = root
      root.Visit
    Else
      Set nxt = node.FindChild(k)
      If nxt Is Nothing Then
        bad = bad + 1
        h = (h * 31 + Len(node.Prompt)) Mod 1000003
      Else
        Set node = nxt
        node.Visit
        If node.Action <> "" Then
          If Left(node.Action, 6) = "queue:" Then
            queued = queued + 1
            h = (h * 31 + CLng(Mid(node.Action, 7))) Mod 1000003
          Else
            transfers = transfers + 1
          End If
          Exit For
        End If
      End If
    End If
  Next
Next
For i = 0 To nNodes - 1
  h = (h * 31 + nodes(i).Visits) Mod 1000003
Next
WScript.Echo h & " " & bad & " " & queued & " " & transfers & " " & hangups
