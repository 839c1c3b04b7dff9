' Word frequencies of the menu prompts' texts: each prompt is put together from phrases, a caller's reference and balance, its punctuation removed and its words lower-cased as keys, counted in a Dictionary with the prompt each word was first heard in, and the commonest word and a hash over all keys found by walking the Keys.
Dim openers, companies, topics, numbers, closers
openers = Array("Welcome to", "Thank you for calling", "You have reached", "Hello and welcome to")
companies = Array("City Gas", "Northern Water", "Acme Telecom", "The Council", "Harbour Bank")
topics = Array("billing", "a New Account", "Technical Support", "payments", "our Opening Hours", "moving home", "a meter reading")
numbers = Array("zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine")
closers = Array("Please listen carefully, as our options have changed.", "To hear these options again, press star.", _
  "Calls may be recorded for training!", "Otherwise, please hold.", "Did you know you can pay online?")

Function PromptText(s)
  PromptText = openers(s Mod 4) & " " & companies((s \ 4) Mod 5) & ". Your reference is REF" & (s Mod 700) & _
    ", and your balance is " & (s Mod 90) & " pounds. For " & topics(s Mod 7) & ", press " & numbers(s Mod 10) & _
    ". For " & topics((s \ 7) Mod 7) & ", press " & numbers((s \ 3) Mod 10) & ". " & closers((s \ 5) Mod 5)
End Function

Function WordsOf(text)
  Dim t
  t = LCase(text)
  t = Replace(t, ",", "")
  t = Replace(t, ".", "")
  t = Replace(t, "!", "")
  t = Replace(t, "?", "")
  WordsOf = Split(t, " ")
End Function

Dim freq, firstSeen, i, s, words, w, total, k, best, bestN, h
Set freq = CreateObject("Scripting.Dictionary")
Set firstSeen = CreateObject("Scripting.Dictionary")
s = 17: total = 0
For i = 1 To 20000
  s = (s * 1103 + 12345) Mod 65536
  words = WordsOf(PromptText(s))
  For Each w In words
    If freq.Exists(w) Then
      freq(w) = freq(w) + 1
    Else
      freq.Add w, 1
      firstSeen.Add w, i
    End If
  Next
  total = total + UBound(words) + 1
Next
best = "": bestN = 0: h = 0
For Each k In freq.Keys
  If freq(k) > bestN Or (freq(k) = bestN And k < best) Then
    best = k: bestN = freq(k)
  End If
  h = (h + freq(k) * Len(k) + firstSeen(k) * Asc(k)) Mod 1000003
Next
h = (h * 31 + freq.Count) Mod 1000003
h = (h * 31 + total) Mod 1000003
h = (h * 31 + bestN * Len(best)) Mod 1000003
WScript.Echo h & " " & best
