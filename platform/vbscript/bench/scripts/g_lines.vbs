' Telephone lines as objects: a Line class whose Property Let State accepts only the moves a line can make (idle, ringing, talking, held) and counts the refused ones, Property Get reports it, and a collection class wrapping a growing array with Add, Item and Count holds each shift's lines, made with New in a loop and walked by a Sub.
Const IDLE = 0, RINGING = 1, TALKING = 2, HELD = 3

Class Line
  Private mState, mRefused, mCalls
  Public Number, TalkTime

  Private Sub Class_Initialize()
    mState = IDLE: mRefused = 0: mCalls = 0: TalkTime = 0
  End Sub

  Public Property Get State()
    State = mState
  End Property

  Public Property Let State(v)
    Dim ok
    Select Case mState
      Case IDLE: ok = (v = RINGING)
      Case RINGING: ok = (v = TALKING Or v = IDLE)
      Case TALKING: ok = (v = HELD Or v = IDLE)
      Case HELD: ok = (v = TALKING Or v = IDLE)
      Case Else: ok = False
    End Select
    If ok Then
      If v = TALKING And mState = RINGING Then mCalls = mCalls + 1
      mState = v
    Else
      mRefused = mRefused + 1
    End If
  End Property

  Public Property Get Refused()
    Refused = mRefused
  End Property

  Public Property Get Calls()
    Calls = mCalls
  End Property
End Class

Class LineList
  Private items(), mCount

  Private Sub Class_Initialize()
    ReDim items(7)
    mCount = 0
  End Sub

  Public Sub Add(ln)
    If mCount > UBound(items) Then ReDim Preserve items(2 * mCount - 1)
    Set items(mCount) = ln
    mCount = mCount + 1
  End Sub

  Public Property Get Item(i)
    Set Item = items(i)
  End Property

  Public Property Get Count()
    Count = mCount
  End Property
End Class

Dim s

Sub Tick(list)
  Dim i, ln
  For i = 0 To list.Count - 1
    Set ln = list.Item(i)
    s = (s * 1103 + 12345) Mod 65536
    ln.State = s Mod 4
    If ln.State = TALKING Then ln.TalkTime = ln.TalkTime + s Mod 30
  Next
End Sub

Dim shift, i, t, lines, ln, h, busy, refused, calls
s = 9: h = 0
For shift = 1 To 1000
  Set lines = New LineList
  For i = 1 To 40 + shift Mod 25
    Set ln = New Line
    ln.Number = 2000 + i
    lines.Add ln
  Next
  For t = 1 To 12
    Tick lines
  Next
  busy = 0: refused = 0: calls = 0
  For i = 0 To lines.Count - 1
    Set ln = lines.Item(i)
    If ln.State = TALKING Then busy = busy + 1
    refused = refused + ln.Refused
    calls = calls + ln.Calls
    h = (h * 31 + ln.Number Mod 100 + ln.TalkTime) Mod 1000003
  Next
  h = (h * 31 + busy * 7 + refused + calls) Mod 1000003
Next
WScript.Echo h
