' Words counted: each line split afresh, a word added the first time it
' is met and counted up after, then counted again by d(w) = d(w) + 1, the
' counts summed over d.Keys at the end.
Dim lines(3), words, d, i, j, w, total, k
lines(0) = "the quick brown fox jumps over the lazy dog"
lines(1) = "a cat sat on the mat and the dog sat on the cat"
lines(2) = "the old oak tree by the river grew old"
lines(3) = "one fox two fox red fox blue fox"
Set d = CreateObject("Scripting.Dictionary")
For i = 1 To 40000
  words = Split(lines(i Mod 4), " ")
  For j = 0 To UBound(words)
    w = words(j)
    If Not d.Exists(w) Then
      d.Add w, 1
    Else
      d(w) = d(w) + 1
    End If
  Next
Next
For i = 1 To 40000
  words = Split(lines(i Mod 4), " ")
  For Each w In words
    d(w) = d(w) + 1
  Next
Next
total = 0
For Each k In d.Keys
  total = total + d(k)
Next
WScript.Echo d.Count, total, d("the"), d("fox")
