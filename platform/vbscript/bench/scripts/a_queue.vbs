' A call centre: callers are objects held in ring-buffer queues by priority, free agents take the next caller, callers waiting too long hang up, and each call is charged to the caller's prepaid account.
Class Account
  Private mBalance, mCharged
  Public Sub Open(amount)
    mBalance = amount: mCharged = 0
  End Sub
  Public Property Get Balance: Balance = mBalance: End Property
  Public Property Get Charged: Charged = mCharged: End Property
  Public Function Charge(amount)
    If amount > mBalance Then
      Charge = False
    Else
      mBalance = mBalance - amount
      mCharged = mCharged + amount
      Charge = True
    End If
  End Function
  Public Sub TopUp(amount)
    mBalance = mBalance + amount
  End Sub
End Class

Class Caller
  Public Number, Arrived, Vip
  Private mAccount
  Public Property Get Account: Set Account = mAccount: End Property
  Public Property Set Account(a): Set mAccount = a: End Property
End Class

Class CallQueue
  Private slots(), head, tail, mCount, mSize
  Public Sub Init(size)
    ReDim slots(size - 1)
    mSize = size: head = 0: tail = 0: mCount = 0
  End Sub
  Public Property Get Count: Count = mCount: End Property
  Public Property Get Front: Set Front = slots(head): End Property
  Public Function Push(c)
    If mCount = mSize Then
      Push = False
    Else
      Set slots(tail) = c
      tail = (tail + 1) Mod mSize
      mCount = mCount + 1
      Push = True
    End If
  End Function
  Public Function Pop()
    Set Pop = slots(head)
    Set slots(head) = Nothing
    head = (head + 1) Mod mSize
    mCount = mCount - 1
  End Function
End Class

Class Agent
  Public BusyUntil, Handled, TalkTime
  Private Sub Class_Initialize
    BusyUntil = 0: Handled = 0: TalkTime = 0
  End Sub
End Class

Dim accounts(199), agents(5), vipQ, normalQ, tick, seed, c, a, i, ok, length
Dim dropped, abandoned, refused, waitSum, check
For i = 0 To 199
  Set accounts(i) = New Account
  accounts(i).Open 500 + (i * 37) Mod 1000
Next
For i = 0 To 5
  Set agents(i) = New Agent
Next
Set vipQ = New CallQueue: vipQ.Init 16
Set normalQ = New CallQueue: normalQ.Init 20
seed = 1: dropped = 0: abandoned = 0: refused = 0: waitSum = 0
For tick = 1 To 250000
  seed = (seed * 125 + 3) Mod 8191
  If seed Mod 3 <> 0 Then
    Set c = New Caller
    c.Number = seed Mod 200
    c.Arrived = tick
    c.Vip = (seed Mod 11 = 0)
    Set c.Account = accounts(c.Number)
    If c.Vip Then ok = vipQ.Push(c) Else ok = normalQ.Push(c)
    If Not ok Then dropped = dropped + 1
  End If
  Do While normalQ.Count > 0
    If tick - normalQ.Front.Arrived <= 40 Then Exit Do
    Set c = normalQ.Pop()
    abandoned = abandoned + 1
  Loop
  For i = 0 To 5
    Set a = agents(i)
    If a.BusyUntil <= tick Then
      If vipQ.Count > 0 Then
        Set c = vipQ.Pop()
      ElseIf normalQ.Count > 0 Then
        Set c = normalQ.Pop()
      Else
        Exit For
      End If
      length = 3 + (seed + i * 7) Mod 17
      If c.Account.Charge(length * 2) Then
        a.BusyUntil = tick + length
        a.Handled = a.Handled + 1
        a.TalkTime = a.TalkTime + length
        waitSum = waitSum + tick - c.Arrived
      Else
        refused = refused + 1
        c.Account.TopUp 300
      End If
    End If
  Next
Next
check = waitSum Mod 1000003
For i = 0 To 5
  check = (check * 7 + agents(i).Handled * (i + 1) + agents(i).TalkTime) Mod 1000003
Next
For i = 0 To 199
  check = (check * 3 + accounts(i).Balance + accounts(i).Charged) Mod 1000003
Next
WScript.Echo dropped & " " & abandoned & " " & refused & " " & waitSum & " " & check
