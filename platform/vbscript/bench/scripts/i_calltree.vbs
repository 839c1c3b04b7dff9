' Callers' numbers kept in a binary search tree: Node objects with Key, Count, Left and Right properties, a Tree class whose Insert and Find are recursive methods (a repeat caller only counts up), then an in-order walk summing each caller's rank, number and calls, tree after tree.
Class Node
  Private mKey, mCount, mLeft, mRight

  Public Sub Init(k)
    mKey = k
    mCount = 1
    Set mLeft = Nothing
    Set mRight = Nothing
  End Sub

  Public Property Get Key()
    Key = mKey
  End Property

  Public Property Get Count()
    Count = mCount
  End Property

  Public Property Let Count(v)
    mCount = v
  End Property

  Public Property Get Left()
    Set Left = mLeft
  End Property

  Public Property Set Left(nd)
    Set mLeft = nd
  End Property

  Public Property Get Right()
    Set Right = mRight
  End Property

  Public Property Set Right(nd)
    Set mRight = nd
  End Property
End Class

Class Tree
  Private mRoot, mSize, mRank

  Private Sub Class_Initialize()
    Set mRoot = Nothing
    mSize = 0
  End Sub

  Public Property Get Size()
    Size = mSize
  End Property

  Private Function NewNode(k)
    Dim nd
    Set nd = New Node
    nd.Init k
    mSize = mSize + 1
    Set NewNode = nd
  End Function

  Public Sub Insert(k)
    If mRoot Is Nothing Then
      Set mRoot = NewNode(k)
    Else
      InsertAt mRoot, k
    End If
  End Sub

  Private Sub InsertAt(nd, k)
    If k = nd.Key Then
      nd.Count = nd.Count + 1
    ElseIf k < nd.Key Then
      If nd.Left Is Nothing Then
        Set nd.Left = NewNode(k)
      Else
        InsertAt nd.Left, k
      End If
    Else
      If nd.Right Is Nothing Then
        Set nd.Right = NewNode(k)
      Else
        InsertAt nd.Right, k
      End If
    End If
  End Sub

  Public Function Find(k)
    Find = FindAt(mRoot, k)
  End Function

  Private Function FindAt(nd, k)
    If nd Is Nothing Then
      FindAt = 0
    ElseIf k = nd.Key Then
      FindAt = nd.Count
    ElseIf k < nd.Key Then
      FindAt = FindAt(nd.Left, k)
    Else
      FindAt = FindAt(nd.Right, k)
    End If
  End Function

  Public Function Total()
    mRank = 0
    Total = Walk(mRoot)
  End Function

  Private Function Walk(nd)
    Dim t
    t = 0
    If Not nd Is Nothing Then
      t = Walk(nd.Left)
      mRank = mRank + 1
      t = (t + mRank * (nd.Key Mod 1000) + nd.Count) Mod 1000003
      t = (t + Walk(nd.Right)) Mod 1000003
    End If
    Walk = t
  End Function
End Class

Dim t, r, i, seed, found, h, calls
seed = 9: h = 0
For r = 1 To 36
  Set t = New Tree
  calls = 2000 + r * 100
  For i = 1 To calls
    seed = (seed * 1103 + 12345) Mod 65536
    t.Insert 7000000 + (seed Mod 1500) * 37
  Next
  found = 0
  For i = 1 To calls
    seed = (seed * 1103 + 12345) Mod 65536
    found = found + t.Find(7000000 + (seed Mod 2000) * 37)
  Next
  h = (h * 31 + t.Total() + t.Size * 7 + found) Mod 1000003
Next
WScript.Echo h
