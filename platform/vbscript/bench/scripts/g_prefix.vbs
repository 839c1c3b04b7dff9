' A trunk routing table: each dialled number is matched to its longest known prefix by trying Left(number, k) for k from its whole length down to one in a Dictionary of prefixes to trunk names, unmatched calls go to a default trunk, and calls and digits are counted per trunk in a second Dictionary.
Dim routes, counts, digits, s, i, k, num, trunk, pre, keys, h, dialled
Set routes = CreateObject("Scripting.Dictionary")
Set counts = CreateObject("Scripting.Dictionary")
Set digits = CreateObject("Scripting.Dictionary")
routes.Add "0", "NATIONAL"
routes.Add "00", "INTL"
routes.Add "01", "LANDLINE"
routes.Add "07", "MOBILE"
routes.Add "0800", "FREEPHONE"
routes.Add "09", "PREMIUM"
routes.Add "999", "EMERGENCY"
routes.Add "112", "EMERGENCY"
For i = 1 To 300
  pre = CStr(100 + (i * 7919) Mod 900)
  If i Mod 3 = 0 Then pre = "0" & pre
  If i Mod 5 = 0 Then pre = "00" & Left(pre, 2)
  If Not routes.Exists(pre) Then routes.Add pre, "TRUNK" & (i Mod 23)
Next
s = 21: h = 0
For i = 1 To 120000
  s = (s * 1103 + 12345) Mod 65536
  Select Case s Mod 4
    Case 0: num = "0" & CStr(s * 13 + 1000)
    Case 1: num = "00" & CStr(s Mod 997) & CStr(s)
    Case 2: num = CStr(s)
    Case Else: num = "07" & CStr(s * 7 + 100000)
  End Select
  trunk = "DEFAULT"
  For k = Len(num) To 1 Step -1
    pre = Left(num, k)
    If routes.Exists(pre) Then
      trunk = routes(pre)
      Exit For
    End If
  Next
  If counts.Exists(trunk) Then
    counts(trunk) = counts(trunk) + 1
    digits(trunk) = digits(trunk) + Len(num)
  Else
    counts.Add trunk, 1
    digits.Add trunk, Len(num)
  End If
Next
keys = counts.Keys
For i = 0 To UBound(keys)
  trunk = keys(i)
  h = (h + (Len(trunk) * 7 + Asc(Right(trunk, 1))) * counts(trunk) + digits(trunk) Mod 1009) Mod 1000003
Next
h = (h * 31 + counts.Count) Mod 1000003
WScript.Echo h
