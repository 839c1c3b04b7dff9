' Call routing by longest dialled prefix: a dictionary of prefix routes is tried from the longest prefix down, calls and minutes are counted per route in dictionaries keyed by the route's name, routes are withdrawn and restored, and the totals are walked through Keys and Items.
Dim routes, calls, mins, s, i, num, k, p, route, pre, held, heldRoute, keys, items, j, h
Set routes = CreateObject("Scripting.Dictionary")
Set calls = CreateObject("Scripting.Dictionary")
Set mins = CreateObject("Scripting.Dictionary")
For i = 1 To 600
  pre = Left(CStr(10000 + (i * 7919) Mod 90000), i Mod 4 + 2)
  If Not routes.Exists(pre) Then routes.Add pre, "R" & (i Mod 37)
Next
s = 11: h = 0: held = ""
For i = 1 To 300000
  s = (s * 1103 + 12345) Mod 65536
  num = CStr(10000 + s) & CStr((s * 7) Mod 1000)
  route = "LOCAL"
  For k = 6 To 2 Step -1
    p = Left(num, k)
    If routes.Exists(p) Then
      route = routes.Item(p)
      Exit For
    End If
  Next
  If calls.Exists(route) Then
    calls.Item(route) = calls.Item(route) + 1
    mins(route) = mins(route) + s Mod 600
  Else
    calls.Add route, 1
    mins.Add route, s Mod 600
  End If
  If i Mod 500 = 0 Then
    If held <> "" Then routes.Add held, heldRoute
    held = Left(num, 3)
    If routes.Exists(held) Then
      heldRoute = routes(held)
      routes.Remove held
    Else
      held = ""
    End If
    route = "R" & (i \ 500) Mod 37
    If calls.Exists(route) Then
      h = (h * 31 + calls(route) + mins(route)) Mod 1000003
      calls.Remove route
      mins.Remove route
    End If
    h = (h * 31 + calls.Count + routes.Count) Mod 1000003
  End If
Next
keys = calls.Keys
items = calls.Items
For j = 0 To UBound(keys)
  h = (h + Len(keys(j)) * items(j) + mins.Item(keys(j)) * Asc(Right(keys(j), 1))) Mod 1000003
Next
WScript.Echo h
