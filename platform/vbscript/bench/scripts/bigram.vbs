' A word-pair index: words drawn from a vocabulary, each word and each pair of
' neighbouring words counted in dictionaries, then a list of queries looked up
' and the tables walked through their keys and items.
Dim vocab(59), syl, i, a, b, seed
syl = Split("ka lo mi re su ta ne po", " ")
For i = 0 To 59
  vocab(i) = syl(i Mod 8) & syl((i \ 8) Mod 8) & syl((i * 3) Mod 7)
Next

Dim words, pairs, prev, w, key, k, hits, check, keys, items
Set words = CreateObject("Scripting.Dictionary")
Set pairs = CreateObject("Scripting.Dictionary")
seed = 11: prev = ""
For i = 1 To 400000
  seed = (seed * 109 + 89) Mod 32749
  w = vocab(seed Mod 60)
  If words.Exists(w) Then
    words(w) = words(w) + 1
  Else
    words.Add w, 1
  End If
  If prev <> "" Then
    key = prev & " " & w
    If pairs.Exists(key) Then
      pairs(key) = pairs(key) + 1
    Else
      pairs.Add key, 1
    End If
  End If
  prev = w
Next

hits = 0: check = 0
For i = 0 To 199999
  a = vocab(i Mod 60): b = vocab((i * 7) Mod 60)
  key = a & " " & b
  If pairs.Exists(key) Then
    hits = hits + 1
    check = (check + pairs(key) * words(a)) Mod 1000003
  End If
Next

keys = pairs.Keys: items = pairs.Items
For i = 0 To UBound(keys)
  check = (check + Len(keys(i)) * items(i)) Mod 1000003
Next
keys = words.Keys
For i = 0 To UBound(keys)
  check = (check + words(keys(i)) * Len(keys(i))) Mod 1000003
Next
WScript.Echo words.Count & " " & pairs.Count & " " & hits & " " & check
