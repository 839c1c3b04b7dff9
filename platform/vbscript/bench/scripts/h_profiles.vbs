' Caller profiles: Caller objects kept in a Dictionary by phone number, looked up for each call (or made and added when new), their calls, minutes, tier and last menu choice updated, and every so often the profiles walked with For Each over the Items to count tiers and minutes.
Class Caller
  Public Number, Calls, Minutes, Tier, LastChoice, Blocked

  Public Sub Init(num)
    Number = num
    Calls = 0
    Minutes = 0
    Tier = 0
    LastChoice = ""
    Blocked = False
  End Sub

  Public Sub AddCall(mins, choice)
    Calls = Calls + 1
    Minutes = Minutes + mins
    LastChoice = choice
    If Calls Mod 8 = 0 And Tier < 3 Then Tier = Tier + 1
  End Sub

  Public Function AverageMinutes()
    If Calls = 0 Then
      AverageMinutes = 0
    Else
      AverageMinutes = Minutes \ Calls
    End If
  End Function
End Class

Dim profiles, seed, i, num, c, mins, choice, h, gold, busy, talk, item, blocked, created
Set profiles = CreateObject("Scripting.Dictionary")
seed = 9
created = 0
For i = 0 To 499
  Set c = New Caller
  c.Init "0161" & (3000000 + i * 3)
  profiles.Add c.Number, c
  created = created + 1
Next
h = 0
blocked = 0
For i = 1 To 300000
  seed = (seed * 1103 + 12345) Mod 65536
  num = "0161" & (3000000 + (seed \ 16) Mod 2000)
  seed = (seed * 1103 + 12345) Mod 65536
  mins = (seed \ 8) Mod 30 + 1
  choice = Mid("12349", (seed \ 256) Mod 5 + 1, 1)
  If profiles.Exists(num) Then
    Set c = profiles(num)
  Else
    Set c = New Caller
    c.Init num
    profiles.Add num, c
    created = created + 1
  End If
  If c.Blocked Then
    blocked = blocked + 1
  Else
    c.AddCall mins, choice
    If choice = "9" And c.AverageMinutes() < 3 Then c.Blocked = True
  End If
  If i Mod 3000 = 0 Then
    gold = 0
    busy = 0
    talk = 0
    For Each item In profiles.Items
      If item.Tier >= 2 Then gold = gold + 1
      If item.LastChoice = "2" Then busy = busy + 1
      talk = talk + item.Minutes
    Next
    h = (h * 31 + gold * 7 + busy * 3 + talk) Mod 1000003
  End If
Next
WScript.Echo h & " " & profiles.Count & " " & created & " " & blocked
