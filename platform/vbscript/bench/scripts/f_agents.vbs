' Agents with skills answer calls from a ring-buffer queue: the queue's size sits behind Property Get/Let and its methods call each other through Me, agents are made with New in a loop and kept in an array, each holding a Skill object, and every call goes to the best-scored free agent.
Class Skill
  Private mLevel
  Public Property Get Level: Level = mLevel: End Property
  Public Property Let Level(v)
    If v < 1 Then
      mLevel = 1
    ElseIf v > 9 Then
      mLevel = 9
    Else
      mLevel = v
    End If
  End Property
  Public Function Covers(need)
    Covers = (mLevel >= need)
  End Function
End Class

Class PhoneCall
  Public Number, Need, Length, Arrived
End Class

Class Agent
  Public Id
  Private mSkill, mBusyUntil, mHandled, mTalk
  Public Sub Init(n, lvl)
    Id = n
    Set mSkill = New Skill
    mSkill.Level = lvl
    mBusyUntil = 0: mHandled = 0: mTalk = 0
  End Sub
  Public Property Get Skill: Set Skill = mSkill: End Property
  Public Property Get Handled: Handled = mHandled: End Property
  Public Property Get Talk: Talk = mTalk: End Property
  Public Function IsFree(t)
    IsFree = (mBusyUntil <= t)
  End Function
  Public Function Score(c, t)
    If Not Me.IsFree(t) Then
      Score = -1
    ElseIf Not mSkill.Covers(c.Need) Then
      Score = -1
    Else
      Score = 100 - (mSkill.Level - c.Need) * 10 - mHandled Mod 7
    End If
  End Function
  Public Sub AddTalk(n)
    mTalk = mTalk + n
  End Sub
  Public Sub Take(c, t)
    mBusyUntil = t + c.Length
    mHandled = mHandled + 1
    Me.AddTalk c.Length
    If mHandled Mod 25 = 0 Then mSkill.Level = mSkill.Level + 1
  End Sub
End Class

Class CallRing
  Private buf(), mHead, mCount, mCap, mDropped
  Private Sub Class_Initialize()
    mCap = 0: mHead = 0: mCount = 0: mDropped = 0
  End Sub
  Public Property Get Capacity: Capacity = mCap: End Property
  Public Property Let Capacity(n)
    ReDim buf(n - 1)
    mCap = n: mHead = 0: mCount = 0
  End Property
  Public Property Get Count: Count = mCount: End Property
  Public Property Get Dropped: Dropped = mDropped: End Property
  Public Function IsFull()
    IsFull = (mCount = mCap)
  End Function
  Public Property Get Front: Set Front = buf(mHead): End Property
  Public Function Pop()
    Set Pop = buf(mHead)
    Set buf(mHead) = Nothing
    mHead = (mHead + 1) Mod mCap
    mCount = mCount - 1
  End Function
  Public Sub DropOldest()
    Me.Pop
    mDropped = mDropped + 1
  End Sub
  Public Sub Push(c)
    If Me.IsFull() Then Me.DropOldest
    Set buf((mHead + mCount) Mod mCap) = c
    mCount = mCount + 1
  End Sub
End Class

Const NAGENTS = 16
Dim agents(15), i, t, s, q, c, best, bestScore, sc, h, served, waited
For i = 0 To NAGENTS - 1
  Set agents(i) = New Agent
  agents(i).Init i, 1 + i Mod 6
Next
Set q = New CallRing
q.Capacity = 12
s = 7: h = 0: served = 0: waited = 0
For t = 1 To 40000
  s = (s * 1103 + 12345) Mod 65536
  If s Mod 3 <> 0 Then
    Set c = New PhoneCall
    c.Number = s: c.Need = 1 + s Mod 5: c.Length = 6 + s Mod 41: c.Arrived = t
    q.Push c
  End If
  Do While q.Count > 0
    Set c = q.Front
    best = -1: bestScore = -1
    For i = 0 To NAGENTS - 1
      sc = agents(i).Score(c, t)
      If sc > bestScore Then bestScore = sc: best = i
    Next
    If best < 0 Then Exit Do
    q.Pop
    agents(best).Take c, t
    waited = waited + t - c.Arrived
    served = served + 1
    h = (h * 31 + best * 7 + c.Need) Mod 1000003
  Loop
Next
For i = 0 To NAGENTS - 1
  h = (h * 31 + agents(i).Handled + agents(i).Talk Mod 1000 + agents(i).Skill.Level) Mod 1000003
Next
h = (h * 31 + served) Mod 1000003
h = (h * 31 + q.Dropped) Mod 1000003
h = (h * 31 + waited Mod 1000003) Mod 1000003
WScript.Echo h
