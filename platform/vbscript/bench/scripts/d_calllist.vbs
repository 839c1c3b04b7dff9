' Calls held in a linked list ordered by priority: call objects come from a factory function that reuses finished ones, agents take the best-scored call found by walking the list, bill it through the call's own methods and hand it back, and calls waiting too long are dropped.
Class CallRec
  Public Number, Priority, Arrived, Talk, NextCall
  Public Sub Init(num, prio, t)
    Number = num: Priority = prio: Arrived = t: Talk = 0
    Set NextCall = Nothing
  End Sub
  Public Function Waited(now)
    Waited = now - Arrived
  End Function
  Public Function Score(now)
    Score = Priority * 20 + Waited(now)
  End Function
  Public Function Cost()
    Cost = ((Talk + 59) \ 60) * (5 + Priority * 2)
  End Function
End Class

Class CallList
  Private mHead, mCount
  Private Sub Class_Initialize()
    Set mHead = Nothing
    mCount = 0
  End Sub
  Public Property Get Count
    Count = mCount
  End Property
  Public Sub Push(c)
    Set c.NextCall = mHead
    Set mHead = c
    mCount = mCount + 1
  End Sub
  Public Function Pop()
    Set Pop = mHead
    Set mHead = mHead.NextCall
    mCount = mCount - 1
  End Function
  Public Sub Insert(c)
    Dim prev, cur
    Set prev = Nothing
    Set cur = mHead
    Do Until cur Is Nothing
      If cur.Priority < c.Priority Then Exit Do
      Set prev = cur
      Set cur = cur.NextCall
    Loop
    Set c.NextCall = cur
    If prev Is Nothing Then Set mHead = c Else Set prev.NextCall = c
    mCount = mCount + 1
  End Sub
  Private Sub Unlink(prev, cur)
    If prev Is Nothing Then Set mHead = cur.NextCall Else Set prev.NextCall = cur.NextCall
    mCount = mCount - 1
  End Sub
  Public Function TakeBest(now)
    Dim prev, cur, best, bestPrev, sc, top
    Set prev = Nothing: Set cur = mHead
    Set best = Nothing: Set bestPrev = Nothing: top = -1
    Do Until cur Is Nothing
      sc = cur.Score(now)
      If sc > top Then
        top = sc
        Set best = cur
        Set bestPrev = prev
      End If
      Set prev = cur
      Set cur = cur.NextCall
    Loop
    Unlink bestPrev, best
    Set TakeBest = best
  End Function
  Public Function DropOlder(now, limit, pool)
    Dim prev, cur, nxt, n
    Set prev = Nothing: Set cur = mHead: n = 0
    Do Until cur Is Nothing
      Set nxt = cur.NextCall
      If cur.Waited(now) > limit Then
        Unlink prev, cur
        pool.Push cur
        n = n + 1
      Else
        Set prev = cur
      End If
      Set cur = nxt
    Loop
    DropOlder = n
  End Function
End Class

Class Agent
  Public Busy, Handled, Earned
  Private mCall
  Private Sub Class_Initialize()
    Busy = 0: Handled = 0: Earned = 0
  End Sub
  Public Function Take(c, now)
    Set mCall = c
    Busy = c.Priority + c.Number Mod 5 + 1
    Handled = Handled + 1
    Take = c.Waited(now)
  End Function
  Public Sub Tick()
    Busy = Busy - 1
  End Sub
  Public Function Finish()
    mCall.Talk = (mCall.Number Mod 7 + 1) * 45 + Busy
    Earned = Earned + mCall.Cost()
    Set Finish = mCall
    Set mCall = Nothing
  End Function
End Class

Function MakeCall(pool, num, prio, t)
  Dim c
  If pool.Count > 0 Then Set c = pool.Pop() Else Set c = New CallRec
  c.Init num, prio, t
  Set MakeCall = c
End Function

Dim queue, pool, agents(3), ag, a, t, s, h, dropped
Set queue = New CallList
Set pool = New CallList
For a = 0 To 3
  Set agents(a) = New Agent
Next
s = 5: h = 0: dropped = 0
For t = 1 To 200000
  s = (s * 1103 + 12345) Mod 65536
  If s Mod 3 <> 0 Then queue.Insert MakeCall(pool, 10000 + s, s Mod 4, t)
  For a = 0 To 3
    Set ag = agents(a)
    If ag.Busy > 0 Then
      ag.Tick
      If ag.Busy = 0 Then pool.Push ag.Finish()
    ElseIf queue.Count > 0 Then
      h = (h * 31 + ag.Take(queue.TakeBest(t), t)) Mod 1000003
    End If
  Next
  If t Mod 50 = 0 Then dropped = dropped + queue.DropOlder(t, 40, pool)
Next
For a = 0 To 3
  h = (h * 31 + agents(a).Earned + agents(a).Handled) Mod 1000003
Next
WScript.Echo (h + dropped * 7 + queue.Count + pool.Count) Mod 1000003
