' Change for a payphone: the number of ways each charge in cents can be paid from the coin values, counted by plain recursion over the amount and the coin, and account numbers as digit strings reversed by a recursive function and checked for palindromes by recursion over Mid.
Dim coins, lastCoin
coins = Array(100, 50, 25, 10, 5, 1)
lastCoin = UBound(coins)

Function Ways(amount, k)
  If amount = 0 Then
    Ways = 1
  ElseIf amount < 0 Or k > lastCoin Then
    Ways = 0
  Else
    Ways = Ways(amount - coins(k), k) + Ways(amount, k + 1)
  End If
End Function

Function Reverse(s)
  If Len(s) <= 1 Then
    Reverse = s
  Else
    Reverse = Reverse(Mid(s, 2)) & Left(s, 1)
  End If
End Function

Function IsPalindrome(s, i, j)
  If i >= j Then
    IsPalindrome = True
  ElseIf Mid(s, i, 1) <> Mid(s, j, 1) Then
    IsPalindrome = False
  Else
    IsPalindrome = IsPalindrome(s, i + 1, j - 1)
  End If
End Function

Dim charge, w, h, total, i, s, acct, rev, pals, seed
h = 0: total = 0
For charge = 5 To 200 Step 5
  w = Ways(charge, 0)
  total = total + w
  h = (h * 31 + w Mod 10007) Mod 1000003
Next
pals = 0: seed = 11
For i = 1 To 20000
  seed = (seed * 1103 + 12345) Mod 65536
  acct = CStr(seed * 100 + i Mod 100)
  If i Mod 3 = 0 Then acct = acct & Reverse(acct)
  rev = Reverse(acct)
  If IsPalindrome(acct, 1, Len(acct)) Then pals = pals + 1
  h = (h * 31 + CLng(Right(rev, 5)) + Len(rev)) Mod 1000003
Next
WScript.Echo total & " " & pals & " " & h
