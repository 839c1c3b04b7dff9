' Counts the key sequences a menu accepts, walking the digit tree by recursion: a key repeated is dropped, a neighbour key counts double, and the sum must fall right.
Function Walk(depth, prev, sum)
  Dim d, total
  If depth = 0 Then
    If sum Mod 7 = 3 Then
      Walk = 1
    Else
      Walk = 0
    End If
  Else
    total = 0
    For d = 0 To 9
      If d <> prev Then
        If d = prev + 1 Or d = prev - 1 Then
          total = total + Walk(depth - 1, d, sum + d * 2)
        Else
          total = total + Walk(depth - 1, d, sum + d)
        End If
      End If
    Next
    Walk = total
  End If
End Function

Dim first, count, h
h = 0
For first = 1 To 9
  count = Walk(6, first, first)
  h = (h * 31 + count) Mod 1000003
Next
WScript.Echo h
