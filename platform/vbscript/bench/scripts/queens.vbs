' N-queens by recursive backtracking: counts the solutions for boards of 4 to 11
' and the squares tried on the way.
Dim n, cols(15), diagA(31), diagB(31), tried

Function Place(row)
  Dim c, count
  If row = n Then
    Place = 1
  Else
    count = 0
    For c = 0 To n - 1
      tried = tried + 1
      If cols(c) = 0 Then
        If diagA(row + c) = 0 And diagB(row - c + n) = 0 Then
          cols(c) = 1: diagA(row + c) = 1: diagB(row - c + n) = 1
          count = count + Place(row + 1)
          cols(c) = 0: diagA(row + c) = 0: diagB(row - c + n) = 0
        End If
      End If
    Next
    Place = count
  End If
End Function

Dim total, solutions
total = 0: tried = 0
For n = 4 To 11
  solutions = Place(0)
  total = total * 10 + solutions Mod 10
  total = total Mod 1000003
Next
WScript.Echo total & " " & tried
