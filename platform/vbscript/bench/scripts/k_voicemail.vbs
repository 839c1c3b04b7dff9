' Voicemail boxes: a Dictionary of box number to a Dictionary of message id to length; messages are left (refused when the box is full), listened to (flagged in a Dictionary of heard ids), heard ones deleted with Remove and emptied boxes closed, and every so often each box's messages and seconds are counted through Keys and Items.
Const BOX_LIMIT = 12
Dim boxes, heard, msgs, seed, stepNo, box, id, nextId, length, op, total
Dim refused, listened, listenSecs, deleted, closed, h
Set boxes = CreateObject("Scripting.Dictionary")
Set heard = CreateObject("Scripting.Dictionary")
seed = 11: nextId = 0: refused = 0: listened = 0: listenSecs = 0: deleted = 0: closed = 0: h = 0
For stepNo = 1 To 400000
  seed = (seed * 1229 + 7) Mod 65536
  box = 2000 + (seed \ 16) Mod 250
  op = seed Mod 10
  If op < 5 Then
    If Not boxes.Exists(box) Then boxes.Add box, CreateObject("Scripting.Dictionary")
    Set msgs = boxes(box)
    If msgs.Count >= BOX_LIMIT Then
      refused = refused + 1
    Else
      nextId = nextId + 1
      msgs.Add nextId, 5 + (seed \ 4) Mod 115
    End If
  ElseIf op < 8 Then
    If boxes.Exists(box) Then
      Set msgs = boxes(box)
      For Each id In msgs.Keys
        If Not heard.Exists(id) Then
          heard.Add id, True
          listened = listened + 1
          listenSecs = listenSecs + msgs(id)
        End If
      Next
    End If
  ElseIf boxes.Exists(box) Then
    Set msgs = boxes(box)
    For Each id In msgs.Keys
      If heard.Exists(id) Then
        msgs.Remove id
        heard.Remove id
        deleted = deleted + 1
      End If
    Next
    If msgs.Count = 0 Then
      boxes.Remove box
      closed = closed + 1
    End If
  End If
  If stepNo Mod 2000 = 0 Then
    For Each box In boxes.Keys
      Set msgs = boxes(box)
      total = 0
      For Each length In msgs.Items
        total = total + length
      Next
      h = (h + box * msgs.Count + total) Mod 1000003
    Next
  End If
Next
WScript.Echo refused & " " & listened & " " & listenSecs & " " & deleted & " " & closed & " " & boxes.Count & " " & heard.Count & " " & h
