' A cache of caller look-ups: each incoming number (text) is looked up in a Dictionary of cached entries holding its slot, a hit refreshes the slot's stamp in a recency array, a miss works out the caller's profile digit by digit and, when the cache is full, evicts the least recently used slot found by scanning the stamps (Remove, then Add); hits, misses and the profiles are counted and hashed.
Const SLOTS = 48, CALLERS = 600
Dim numbers(599), slotKey(47), slotValue(47), stamp(47)
Dim cache, i, seed, pick, key, slot, tick, hits, misses, h, v

Function Profile(number)
  Dim k, t
  t = 0
  For k = 1 To Len(number)
    t = (t * 7 + Asc(Mid(number, k, 1)) - 48) Mod 9973
  Next
  Profile = t
End Function

Function OldestSlot()
  Dim k, best
  best = 0
  For k = 1 To SLOTS - 1
    If stamp(k) < stamp(best) Then best = k
  Next
  OldestSlot = best
End Function

Set cache = CreateObject("Scripting.Dictionary")
For i = 0 To CALLERS - 1
  numbers(i) = "0161" & CStr(4000000 + i * 3571)
Next
seed = 21: hits = 0: misses = 0: h = 0
For tick = 1 To 300000
  seed = (seed * 1103 + 12345) Mod 65536
  If seed Mod 8 < 5 Then
    pick = (seed \ 8) Mod 40
  Else
    pick = (seed \ 8) Mod CALLERS
  End If
  key = numbers(pick)
  If cache.Exists(key) Then
    hits = hits + 1
    slot = cache(key)
  Else
    misses = misses + 1
    If cache.Count < SLOTS Then
      slot = cache.Count
    Else
      slot = OldestSlot()
      cache.Remove slotKey(slot)
    End If
    cache.Add key, slot
    slotKey(slot) = key
    slotValue(slot) = Profile(key)
  End If
  stamp(slot) = tick
  v = slotValue(slot)
  h = (h * 31 + v) Mod 1000003
Next
WScript.Echo hits & " " & misses & " " & cache.Count & " " & h
