' Thirty phone lines served together: each line's state, timer, retry count and buffer of keyed digits kept in arrays, one Function per state taking the line's next event and handing back its next state, driven round-robin tick by tick with a pseudo-random event per line.
Const LINES = 30
Const IDLE = 0, RINGING = 1, GREETING = 2, MENU = 3, PIN = 4, QUEUED = 5, TALKING = 6, WRAPUP = 7
Dim state(29), lineTimer(29), retries(29), digits(29), visits(7)
Dim seed, freeAgents, answered, abandoned, refused, talkTime, pinsOk

Function NextEvent()
  seed = (seed * 1103 + 12345) Mod 65536
  NextEvent = (seed \ 16) Mod 12
End Function

Function OnIdle(ln, ev)
  If ev = 0 Then
    lineTimer(ln) = 0
    retries(ln) = 0
    digits(ln) = ""
    OnIdle = RINGING
  Else
    OnIdle = IDLE
  End If
End Function

Function OnRinging(ln, ev)
  lineTimer(ln) = lineTimer(ln) + 1
  If ev = 11 Then
    abandoned = abandoned + 1
    OnRinging = IDLE
  ElseIf ev < 4 Or lineTimer(ln) >= 4 Then
    answered = answered + 1
    lineTimer(ln) = 0
    OnRinging = GREETING
  Else
    OnRinging = RINGING
  End If
End Function

Function OnGreeting(ln, ev)
  lineTimer(ln) = lineTimer(ln) + 1
  If ev = 11 Then
    abandoned = abandoned + 1
    OnGreeting = IDLE
  ElseIf lineTimer(ln) >= 3 Then
    lineTimer(ln) = 0
    digits(ln) = ""
    OnGreeting = MENU
  Else
    OnGreeting = GREETING
  End If
End Function

Function OnMenu(ln, ev)
  Dim key
  lineTimer(ln) = lineTimer(ln) + 1
  OnMenu = MENU
  If ev = 11 Then
    abandoned = abandoned + 1
    OnMenu = IDLE
  ElseIf ev < 10 Then
    key = CStr(ev)
    lineTimer(ln) = 0
    If key = "1" Then
      digits(ln) = ""
      OnMenu = PIN
    ElseIf key = "2" Or key = "3" Then
      OnMenu = QUEUED
    ElseIf key = "9" Then
      OnMenu = GREETING
    Else
      retries(ln) = retries(ln) + 1
    End If
  ElseIf lineTimer(ln) >= 3 Then
    lineTimer(ln) = 0
    retries(ln) = retries(ln) + 1
  End If
  If OnMenu = MENU And retries(ln) >= 3 Then
    refused = refused + 1
    OnMenu = IDLE
  End If
End Function

Function OnPin(ln, ev)
  Dim i, sum
  OnPin = PIN
  If ev = 11 Then
    abandoned = abandoned + 1
    OnPin = IDLE
  ElseIf ev < 10 Then
    digits(ln) = digits(ln) & ev
    If Len(digits(ln)) = 4 Then
      sum = 0
      For i = 1 To 4
        sum = sum + CInt(Mid(digits(ln), i, 1))
      Next
      If sum Mod 3 <> 0 Then
        pinsOk = pinsOk + 1
        lineTimer(ln) = 0
        OnPin = QUEUED
      Else
        retries(ln) = retries(ln) + 1
        digits(ln) = ""
        If retries(ln) >= 3 Then
          refused = refused + 1
          OnPin = IDLE
        End If
      End If
    End If
  End If
End Function

Function OnQueued(ln, ev)
  lineTimer(ln) = lineTimer(ln) + 1
  If ev = 11 Or lineTimer(ln) > 40 Then
    abandoned = abandoned + 1
    OnQueued = IDLE
  ElseIf freeAgents > 0 And ev < 6 Then
    freeAgents = freeAgents - 1
    lineTimer(ln) = 0
    OnQueued = TALKING
  Else
    OnQueued = QUEUED
  End If
End Function

Function OnTalking(ln, ev)
  lineTimer(ln) = lineTimer(ln) + 1
  If ev = 11 Or lineTimer(ln) > 25 Then
    talkTime = talkTime + lineTimer(ln)
    lineTimer(ln) = 0
    OnTalking = WRAPUP
  Else
    OnTalking = TALKING
  End If
End Function

Function OnWrapUp(ln, ev)
  lineTimer(ln) = lineTimer(ln) + 1
  If lineTimer(ln) >= 2 Then
    freeAgents = freeAgents + 1
    OnWrapUp = IDLE
  Else
    OnWrapUp = WRAPUP
  End If
End Function

Dim tick, ln, ev, s, h
seed = 5
freeAgents = 6
For ln = 0 To LINES - 1
  state(ln) = IDLE
  digits(ln) = ""
Next
For tick = 1 To 40000
  For ln = 0 To LINES - 1
    ev = NextEvent()
    s = state(ln)
    visits(s) = visits(s) + 1
    Select Case s
      Case IDLE: s = OnIdle(ln, ev)
      Case RINGING: s = OnRinging(ln, ev)
      Case GREETING: s = OnGreeting(ln, ev)
      Case MENU: s = OnMenu(ln, ev)
      Case PIN: s = OnPin(ln, ev)
      Case QUEUED: s = OnQueued(ln, ev)
      Case TALKING: s = OnTalking(ln, ev)
      Case WRAPUP: s = OnWrapUp(ln, ev)
    End Select
    state(ln) = s
  Next
Next
h = 0
For s = 0 To 7
  h = (h * 31 + visits(s)) Mod 1000003
Next
WScript.Echo h & " " & answered & " " & abandoned & " " & refused & " " & pinsOk & " " & talkTime & " " & freeAgents
