' Callers in queues of a class: a CallQueue keeps Caller objects in a circular array behind Enqueue, Dequeue and Peek methods and Count and IsEmpty properties; callers carry Priority (checked by Property Let) and Wait properties, and Agent objects serve several queues through the queues' methods, taking the waiting caller of highest priority.
Dim clock

Class Caller
  Private mId, mPriority, mArrived
  Public Sub Arrive(id, priority)
    mId = id
    Me.Priority = priority
    mArrived = clock
  End Sub
  Public Property Get Id: Id = mId: End Property
  Public Property Get Priority: Priority = mPriority: End Property
  Public Property Let Priority(p)
    If p < 1 Then p = 1
    If p > 9 Then p = 9
    mPriority = p
  End Property
  Public Property Get Wait: Wait = clock - mArrived: End Property
End Class

Class CallQueue
  Private slots(), head, mCount, mSize
  Public Refused, Served
  Public Sub Init(size)
    ReDim slots(size - 1)
    mSize = size: head = 0: mCount = 0: Refused = 0: Served = 0
  End Sub
  Public Property Get Count: Count = mCount: End Property
  Public Property Get IsEmpty: IsEmpty = (mCount = 0): End Property
  Public Function Enqueue(c)
    If mCount = mSize Then
      Refused = Refused + 1
      Enqueue = False
    Else
      Set slots((head + mCount) Mod mSize) = c
      mCount = mCount + 1
      Enqueue = True
    End If
  End Function
  Public Function Peek()
    Set Peek = slots(head)
  End Function
  Public Function Dequeue()
    Set Dequeue = slots(head)
    Set slots(head) = Nothing
    head = (head + 1) Mod mSize
    mCount = mCount - 1
    Served = Served + 1
  End Function
End Class

Class Agent
  Private mFreeAt
  Public Handled, TalkTime, WaitSum
  Private Sub Class_Initialize
    mFreeAt = 0: Handled = 0: TalkTime = 0: WaitSum = 0
  End Sub
  Public Function IsFree()
    IsFree = (mFreeAt <= clock)
  End Function
  Public Function Serve(queues)
    Dim q, best, c, i, score, bestScore
    best = -1: bestScore = -1
    For i = 0 To UBound(queues)
      Set q = queues(i)
      If Not q.IsEmpty Then
        score = q.Peek().Priority * 100 + q.Peek().Wait
        If score > bestScore Then
          bestScore = score: best = i
        End If
      End If
    Next
    If best < 0 Then
      Serve = 0
    Else
      Set c = queues(best).Dequeue()
      WaitSum = WaitSum + c.Wait
      Handled = Handled + 1
      mFreeAt = clock + 4 + (c.Id * 7 + clock) Mod 13
      TalkTime = TalkTime + mFreeAt - clock
      Serve = c.Id
    End If
  End Function
End Class

Dim queues(3), agents(4), i, seed, c, q, nextId, h, served, waiting
For i = 0 To 3
  Set queues(i) = New CallQueue
  queues(i).Init 8 + i * 4
Next
For i = 0 To 4
  Set agents(i) = New Agent
Next
seed = 7: nextId = 0: h = 0
For clock = 1 To 150000
  seed = (seed * 1229 + 7) Mod 65536
  If seed Mod 10 < 4 + (clock \ 1000) Mod 3 Then
    Set c = New Caller
    nextId = nextId + 1
    c.Arrive nextId, (seed \ 8) Mod 12 - 1
    queues((seed \ 128) Mod 4).Enqueue c
  End If
  For i = 0 To 4
    If agents(i).IsFree() Then
      served = agents(i).Serve(queues)
      If served > 0 Then h = (h * 31 + served * (i + 1)) Mod 1000003
    End If
  Next
Next
waiting = 0
For i = 0 To 3
  waiting = waiting + queues(i).Count
  h = (h * 31 + queues(i).Refused * 7 + queues(i).Served) Mod 1000003
Next
For i = 0 To 4
  h = (h * 31 + agents(i).Handled + agents(i).TalkTime * 3 + agents(i).WaitSum) Mod 1000003
Next
WScript.Echo waiting & " " & h
