' A call flow driven by events: each event (ring, answer, digit, silence, tick, agent, busy, hangup) is dispatched by Select Case on the call's state to one Sub per state, which moves the state and counts prompts, retries, transfers, abandoned calls and talk time.
Const S_IDLE = 0, S_GREET = 1, S_MENU = 2, S_COLLECT = 3, S_QUEUE = 4, S_AGENT = 5, S_WRAP = 6
Dim state, digits, retries, prompts, transfers, abandoned, talk, waited, calls, h

Sub Retry()
  retries = retries + 1
  prompts = prompts + 1
  If retries Mod 3 = 0 Then
    state = S_QUEUE
    waited = 0
  End If
End Sub

Sub Abandon()
  abandoned = abandoned + 1
  h = (h * 7 + state) Mod 1000003
  state = S_IDLE
End Sub

Sub OnIdle(ev, arg)
  If ev = "ring" Then
    state = S_GREET
    prompts = prompts + 1
  End If
End Sub

Sub OnGreet(ev, arg)
  Select Case ev
    Case "answer"
      state = S_MENU
      prompts = prompts + 1
    Case "hangup"
      Abandon
  End Select
End Sub

Sub OnMenu(ev, arg)
  Select Case ev
    Case "digit"
      Select Case arg
        Case 1
          state = S_COLLECT
          digits = ""
          prompts = prompts + 1
        Case 2
          state = S_QUEUE
          waited = 0
        Case 9
          prompts = prompts + 1
        Case Else
          Retry
      End Select
    Case "silence"
      Retry
    Case "hangup"
      Abandon
  End Select
End Sub

Sub OnCollect(ev, arg)
  Select Case ev
    Case "digit"
      If arg = 10 Then
        If Len(digits) >= 4 Then
          h = (h * 31 + CLng(digits) Mod 1000) Mod 1000003
          state = S_QUEUE
          waited = 0
        Else
          digits = ""
          Retry
        End If
      ElseIf Len(digits) = 8 Then
        digits = ""
        Retry
      Else
        digits = digits & arg
      End If
    Case "silence"
      Retry
    Case "hangup"
      Abandon
  End Select
End Sub

Sub OnQueue(ev, arg)
  Select Case ev
    Case "tick"
      waited = waited + 1
      If waited Mod 4 = 0 Then prompts = prompts + 1
    Case "agent"
      state = S_AGENT
      transfers = transfers + 1
      h = (h * 31 + waited) Mod 1000003
    Case "busy"
      state = S_MENU
      prompts = prompts + 2
    Case "hangup"
      Abandon
  End Select
End Sub

Sub OnAgent(ev, arg)
  Select Case ev
    Case "tick", "digit", "silence"
      talk = talk + 1
    Case "hangup"
      state = S_WRAP
  End Select
End Sub

Sub OnWrap(ev, arg)
  If ev = "tick" Then
    calls = calls + 1
    h = (h * 7 + talk + prompts) Mod 1000003
    state = S_IDLE
  End If
End Sub

Sub Dispatch(ev, arg)
  Select Case state
    Case S_IDLE: OnIdle ev, arg
    Case S_GREET: OnGreet ev, arg
    Case S_MENU: OnMenu ev, arg
    Case S_COLLECT: OnCollect ev, arg
    Case S_QUEUE: OnQueue ev, arg
    Case S_AGENT: OnAgent ev, arg
    Case S_WRAP: OnWrap ev, arg
  End Select
End Sub

Function NextEvent(r)
  If state = S_IDLE Then
    NextEvent = "ring"
  ElseIf state = S_GREET Then
    If r = 0 Then NextEvent = "hangup" Else NextEvent = "answer"
  Else
    Select Case r
      Case 0, 1, 2, 3, 4, 5, 6: NextEvent = "digit"
      Case 7, 8: NextEvent = "silence"
      Case 14, 15: NextEvent = "agent"
      Case 16: NextEvent = "busy"
      Case 17: NextEvent = "hangup"
      Case Else: NextEvent = "tick"
    End Select
  End If
End Function

Dim i, s, ev
state = S_IDLE: digits = "": retries = 0: prompts = 0: transfers = 0
abandoned = 0: talk = 0: waited = 0: calls = 0: h = 0: s = 3
For i = 1 To 2500000
  s = (s * 1103 + 12345) Mod 65536
  ev = NextEvent(s Mod 20)
  Dispatch ev, (s \ 20) Mod 11
Next
WScript.Echo (h + prompts * 3 + retries * 5 + transfers * 7 + abandoned * 11 + talk + calls) Mod 1000003
