' Callers of a queue sorted inside a function with locals: an insertion sort of parallel arrays of caller ids, waits and priorities, highest priority first and then longest wait, each move made in all three arrays; each batch's order is checked and hashed.
Const N = 60
Dim ids(59), waits(59), pris(59)

Function SortQueue(qid, qwait, qpri, n)
  Dim i, j, id, w, p, moved
  moved = 0
  For i = 1 To n - 1
    id = qid(i): w = qwait(i): p = qpri(i)
    j = i - 1
    Do While j >= 0
      If qpri(j) > p Then Exit Do
      If qpri(j) = p And qwait(j) >= w Then Exit Do
      qid(j + 1) = qid(j): qwait(j + 1) = qwait(j): qpri(j + 1) = qpri(j)
      j = j - 1
      moved = moved + 1
    Loop
    qid(j + 1) = id: qwait(j + 1) = w: qpri(j + 1) = p
  Next
  SortQueue = moved
End Function

Function InOrder(qwait, qpri, n)
  Dim i
  InOrder = True
  For i = 1 To n - 1
    If qpri(i - 1) < qpri(i) Or (qpri(i - 1) = qpri(i) And qwait(i - 1) < qwait(i)) Then
      InOrder = False
      Exit Function
    End If
  Next
End Function

Dim batch, i, s, h, moves, bad
s = 3: h = 0: moves = 0: bad = 0
For batch = 1 To 3000
  For i = 0 To N - 1
    s = (s * 1103 + 12345) Mod 65536
    ids(i) = batch * 100 + i
    waits(i) = s Mod 600
    pris(i) = (s \ 600) Mod 5
  Next
  moves = moves + SortQueue(ids, waits, pris, N)
  If Not InOrder(waits, pris, N) Then bad = bad + 1
  For i = 0 To N - 1 Step 7
    h = (h * 31 + ids(i) Mod 1000 + waits(i)) Mod 1000003
  Next
Next
h = (h * 31 + moves Mod 1000003) Mod 1000003
h = (h * 31 + bad) Mod 1000003
WScript.Echo h
