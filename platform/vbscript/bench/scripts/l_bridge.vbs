' A conference bridge: Bridge objects hold their Participant objects in a Dictionary by id, with Join (refused when full or already in), Leave, Mute and Unmute methods, Count and Talkers properties (Talkers walks the Items and credits each unmuted talker's speaking time), and a Property Let Volume that clamps out-of-range levels; a stream of generated events drives five bridges.
Class Participant
  Public Id, Name, Talking, Spoken
  Private mVolume, mMuted, mClamped

  Private Sub Class_Initialize()
    mVolume = 5
    mMuted = False
    mClamped = 0
    Talking = False
    Spoken = 0
  End Sub

  Public Property Get Volume()
    Volume = mVolume
  End Property

  Public Property Let Volume(v)
    If v < 0 Then
      mVolume = 0
      mClamped = mClamped + 1
    ElseIf v > 10 Then
      mVolume = 10
      mClamped = mClamped + 1
    Else
      mVolume = v
    End If
  End Property

  Public Property Get Muted()
    Muted = mMuted
  End Property

  Public Property Get Clamped()
    Clamped = mClamped
  End Property

  Public Sub Mute()
    mMuted = True
    Talking = False
  End Sub

  Public Sub Unmute()
    mMuted = False
  End Sub
End Class

Class Bridge
  Public Name, MaxSize, Refused, Departed
  Private members

  Private Sub Class_Initialize()
    Set members = CreateObject("Scripting.Dictionary")
    MaxSize = 8
    Refused = 0
    Departed = 0
  End Sub

  Public Property Get Count()
    Count = members.Count
  End Property

  Public Property Get Talkers()
    Dim p, n
    n = 0
    For Each p In members.Items
      If p.Talking And Not p.Muted Then
        n = n + 1
        p.Spoken = p.Spoken + p.Volume
      End If
    Next
    Talkers = n
  End Property

  Public Function Join(id, who)
    Dim p
    If members.Exists(id) Or members.Count >= MaxSize Then
      Refused = Refused + 1
      Join = False
      Exit Function
    End If
    Set p = New Participant
    p.Id = id
    p.Name = who
    members.Add id, p
    Join = True
  End Function

  Public Function Leave(id)
    Leave = 0
    If members.Exists(id) Then
      Leave = members(id).Spoken + members(id).Clamped
      members.Remove id
      Departed = Departed + 1
    End If
  End Function

  Public Sub Mute(id)
    If members.Exists(id) Then members(id).Mute
  End Sub

  Public Sub Unmute(id)
    If members.Exists(id) Then members(id).Unmute
  End Sub

  Public Sub ChangeVolume(id, delta)
    Dim p
    If members.Exists(id) Then
      Set p = members(id)
      p.Volume = p.Volume + delta
    End If
  End Sub

  Public Sub Toggle(id)
    Dim p
    If members.Exists(id) Then
      Set p = members(id)
      If Not p.Muted Then p.Talking = Not p.Talking
    End If
  End Sub
End Class

Dim seed
seed = 17

Function NextRandom(n)
  seed = (seed * 1103 + 12345) Mod 65536
  NextRandom = (seed \ 16) Mod n
End Function

Dim bridges(4), names, i, b, id, h, joined, talk
names = Array("Ann", "Ben", "Cal", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Kim", "Lou")
For i = 0 To 4
  Set bridges(i) = New Bridge
  bridges(i).Name = "Room " & i
  bridges(i).MaxSize = 6 + i
Next
h = 0
joined = 0
talk = 0
For i = 1 To 500000
  Set b = bridges(NextRandom(5))
  id = NextRandom(12)
  Select Case NextRandom(10)
    Case 0, 1, 2
      If b.Join(id, names(id)) Then joined = joined + 1
    Case 3
      h = (h + b.Leave(id)) Mod 1000003
    Case 4
      b.Mute id
    Case 5
      b.Unmute id
    Case 6, 7
      b.ChangeVolume id, NextRandom(9) - 4
    Case 8
      b.Toggle id
    Case Else
      talk = talk + b.Talkers
  End Select
  h = (h * 7 + b.Count) Mod 1000003
Next
For i = 0 To 4
  h = (h * 31 + bridges(i).Refused + bridges(i).Departed * 3 + bridges(i).Count) Mod 1000003
Next
WScript.Echo joined & " " & talk & " " & h
