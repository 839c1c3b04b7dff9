' A call-routing session model: each caller presses a string of keys through a
' menu tree read from tables, the prompts played are put together as text, and
' a transfer routes the caller's number by its longest known prefix.
Dim prompts(6), queues(3), nextMenu(4, 11), routes, m, k, v

prompts(0) = "Welcome, for accounts press 1, for support press 2"
prompts(1) = "Accounts: balance 1, payments 2, statements 3"
prompts(2) = "Support: faults 1, new line 2, other 3"
prompts(3) = "Payments: card 1, direct debit 2"
prompts(4) = "Faults: line 1, broadband 2, mobile 3"
prompts(5) = "Sorry, that is not a valid choice"
prompts(6) = "Please hold while we connect you to"
queues(0) = "billing": queues(1) = "engineers": queues(2) = "sales": queues(3) = "operator"

For m = 0 To 4
  For k = 0 To 11
    v = (m * 7 + k * 3) Mod 10
    If k = 11 Then
      nextMenu(m, k) = 0
    ElseIf v < 5 Then
      nextMenu(m, k) = v
    ElseIf v = 5 Then
      nextMenu(m, k) = -1
    Else
      nextMenu(m, k) = 100 + v - 6
    End If
  Next
Next

Set routes = CreateObject("Scripting.Dictionary")
routes.Add "0", 1: routes.Add "01", 2: routes.Add "013", 3: routes.Add "0207", 4
routes.Add "07", 5: routes.Add "0800", 6: routes.Add "09", 7

Function KeyIndex(ch)
  Select Case ch
    Case "*": KeyIndex = 10
    Case "#": KeyIndex = 11
    Case Else: KeyIndex = Asc(ch) - 48
  End Select
End Function

Function RouteOf(number)
  Dim n, p
  RouteOf = 0
  For n = 4 To 1 Step -1
    p = Left(number, n)
    If routes.Exists(p) Then
      RouteOf = routes(p)
      Exit Function
    End If
  Next
End Function

Function RunCall(keysPressed, number, trunk)
  Dim menu, p, act, played
  menu = 0: trunk = 0
  played = prompts(0)
  For p = 1 To Len(keysPressed)
    act = nextMenu(menu, KeyIndex(Mid(keysPressed, p, 1)))
    If act < 0 Then
      played = played & "; " & prompts(5) & "; " & prompts(menu)
    ElseIf act >= 100 Then
      played = played & "; " & prompts(6) & " " & queues(act - 100)
      trunk = RouteOf(number)
      Exit For
    Else
      menu = act
      played = played & "; " & prompts(menu)
    End If
  Next
  RunCall = played
End Function

Dim keyChars, prefixes, i, j, seed, presses, number, trunk, text, check, transfers
keyChars = "0123456789*#"
prefixes = Split("0113 0207 0800 07700 0161 0909 0131 0345", " ")
seed = 9: check = 0: transfers = 0
For i = 1 To 50000
  presses = ""
  For j = 1 To 1 + i Mod 6
    seed = (seed * 57 + 13) Mod 4099
    presses = presses & Mid(keyChars, seed Mod 12 + 1, 1)
  Next
  number = prefixes(seed Mod 8) & (100000 + seed)
  text = RunCall(presses, number, trunk)
  If trunk > 0 Then transfers = transfers + 1
  check = (check * 3 + Len(text) + trunk) Mod 1000003
Next
WScript.Echo transfers & " " & check
