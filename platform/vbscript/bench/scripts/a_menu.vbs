' A banking menu as a state machine: each call's key presses drive Select Case over the state and the key, collecting a PIN and a payment amount digit by digit, with retries, cancels and invalid keys.
Const ST_MAIN = 0, ST_PIN = 1, ST_ACCOUNT = 2, ST_AMOUNT = 3, ST_CONFIRM = 4
Const OUT_HANGUP = 0, OUT_OPERATOR = 1, OUT_LOCKED = 2, OUT_GOODBYE = 3, OUT_INVALID = 4
Dim pins(7), balances(99), outcomes(4), paid, prompts

Function RunCall(keys, acct)
  Dim state, p, d, entry, tries, bad, amount, outcome
  state = ST_MAIN: entry = "": tries = 0: bad = 0: amount = 0
  outcome = OUT_HANGUP
  For p = 1 To Len(keys)
    d = Mid(keys, p, 1)
    prompts = prompts + 1
    Select Case state
      Case ST_MAIN
        Select Case d
          Case "1": state = ST_PIN: entry = ""
          Case "2": prompts = prompts + 2
          Case "0": outcome = OUT_OPERATOR: Exit For
          Case "*", "#": prompts = prompts + 1
          Case Else
            bad = bad + 1
            If bad = 3 Then outcome = OUT_INVALID: Exit For
        End Select
      Case ST_PIN
        Select Case d
          Case "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"
            entry = entry & d
          Case "#"
            If entry = pins(acct Mod 8) Then
              state = ST_ACCOUNT
            Else
              tries = tries + 1
              If tries = 3 Then outcome = OUT_LOCKED: Exit For
              entry = ""
            End If
          Case "*": entry = ""
        End Select
      Case ST_ACCOUNT
        Select Case d
          Case "1": prompts = prompts + (balances(acct) \ 100) Mod 5
          Case "2": state = ST_AMOUNT: amount = 0
          Case "3": state = ST_MAIN
          Case "9": outcome = OUT_GOODBYE: Exit For
          Case Else
            bad = bad + 1
            If bad = 3 Then outcome = OUT_INVALID: Exit For
        End Select
      Case ST_AMOUNT
        Select Case d
          Case "#": state = ST_CONFIRM
          Case "*": state = ST_ACCOUNT
          Case Else
            If amount < 100000 Then amount = amount * 10 + CInt(d)
        End Select
      Case ST_CONFIRM
        Select Case d
          Case "1"
            If amount <= balances(acct) Then
              balances(acct) = balances(acct) - amount
              paid = paid + amount
            End If
            state = ST_ACCOUNT
          Case "2", "*": state = ST_ACCOUNT
        End Select
    End Select
  Next
  RunCall = outcome
End Function

Dim pieces, i, j, n, seed, keys, acct, r, check
pieces = Split("1 1234# 4321# 2 1 250# 1 * 9 0 7 # 3 2 75# 1# 8 2 5511# 1 3 12*", " ")
pins(0) = "1234": pins(1) = "4321": pins(2) = "5511": pins(3) = "0000"
pins(4) = "1234": pins(5) = "4321": pins(6) = "9999": pins(7) = "5511"
For i = 0 To 99
  balances(i) = 5000 + i * 10
Next
seed = 5: paid = 0: prompts = 0: check = 0
For i = 1 To 100000
  keys = ""
  n = 4 + i Mod 9
  For j = 1 To n
    seed = (seed * 37 + 11) Mod 10007
    keys = keys & pieces(seed Mod 22)
  Next
  acct = seed Mod 100
  r = RunCall(keys, acct)
  outcomes(r) = outcomes(r) + 1
  check = (check * 5 + r * 7 + Len(keys)) Mod 1000003
Next
WScript.Echo outcomes(0) & " " & outcomes(1) & " " & outcomes(2) & " " & outcomes(3) & " " & outcomes(4) & " " & paid & " " & prompts & " " & check
