' Recursion at a switchboard: the moves of a Towers-of-Hanoi reshuffle counted by a recursive Sub through a ByRef counter, callers' numbers found in a sorted list by a recursive binary search, and call tokens checked by a recursive power modulo and a recursive GCD.
Dim nums(999), h

Sub Hanoi(n, src, dst, via, ByRef moves)
  If n = 0 Then Exit Sub
  Hanoi n - 1, src, via, dst, moves
  moves = moves + 1
  h = (h * 3 + src * 4 + dst) Mod 1000003
  Hanoi n - 1, via, dst, src, moves
End Sub

Function Find(list, lo, hi, key)
  Dim mid
  If lo > hi Then
    Find = -1
    Exit Function
  End If
  mid = (lo + hi) \ 2
  If list(mid) = key Then
    Find = mid
  ElseIf list(mid) < key Then
    Find = Find(list, mid + 1, hi, key)
  Else
    Find = Find(list, lo, mid - 1, key)
  End If
End Function

Function PowMod(b, e, m)
  Dim half
  If e = 0 Then
    PowMod = 1
    Exit Function
  End If
  half = PowMod(b, e \ 2, m)
  half = (half * half) Mod m
  If e Mod 2 = 1 Then half = (half * b) Mod m
  PowMod = half
End Function

Function Gcd(a, b)
  If b = 0 Then
    Gcd = a
  Else
    Gcd = Gcd(b, a Mod b)
  End If
End Function

Dim i, d, moves, total, s, pos, hits, tok
h = 0: total = 0
For d = 1 To 18
  moves = 0
  Hanoi d, 1, 3, 2, moves
  total = total + moves
Next
For i = 0 To 999
  nums(i) = i * 37 + i Mod 5
Next
s = 5: hits = 0
For i = 1 To 90000
  s = (s * 1103 + 12345) Mod 65536
  pos = Find(nums, 0, 999, s Mod 37000)
  If pos >= 0 Then
    hits = hits + 1
    h = (h * 31 + pos) Mod 1000003
  End If
Next
For i = 1 To 45000
  s = (s * 1103 + 12345) Mod 65536
  tok = PowMod(2 + s Mod 1000, s, 32749)
  h = (h * 31 + tok + Gcd(s + 1, i * 6)) Mod 1000003
Next
h = (h * 31 + total) Mod 1000003
h = (h * 31 + hits) Mod 1000003
WScript.Echo h
