' Caller records sorted by a comb sort (gap shrinking by 1.3) inside a function with locals: parallel arrays of surnames and phone numbers as text put in order of surname by StrComp, then number by <; the function hands back its count of swaps, and each batch's order is checked and hashed.
Function CombSort(names, nums, n)
  Dim gap, sorted, i, c, t, swaps
  gap = n
  swaps = 0
  sorted = False
  Do While Not sorted
    gap = Int(gap / 1.3)
    If gap <= 1 Then
      gap = 1
      sorted = True
    End If
    For i = 0 To n - 1 - gap
      c = StrComp(names(i), names(i + gap))
      If c = 0 Then
        If nums(i + gap) < nums(i) Then c = 1
      End If
      If c > 0 Then
        t = names(i): names(i) = names(i + gap): names(i + gap) = t
        t = nums(i): nums(i) = nums(i + gap): nums(i + gap) = t
        swaps = swaps + 1
        sorted = False
      End If
    Next
  Loop
  CombSort = swaps
End Function

Dim surnames, names(), nums(), n, batch, seed, i, swaps, bad, h
surnames = Array("Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies", _
  "Robinson", "Wright", "Thompson", "Evans", "Walker", "White", "Roberts", "Green", "Hall", "Wood", _
  "Jackson", "Clarke", "Patel", "Khan", "Lewis", "James", "Phillips", "Mason", "Mitchell", "Rose", _
  "Davis", "Rodriguez", "Cox", "Alexander", "Morgan", "Moore", "Martin", "Price", "King", "Lee", _
  "Baker", "Harris")
n = 1200
ReDim names(n - 1), nums(n - 1)
seed = 1: bad = 0: h = 0
For batch = 1 To 80
  For i = 0 To n - 1
    seed = (seed * 1229 + 7) Mod 65536
    names(i) = surnames((seed \ 16) Mod 40)
    seed = (seed * 1229 + 7) Mod 65536
    nums(i) = "07" & (100000 + seed)
  Next
  swaps = CombSort(names, nums, n)
  For i = 1 To n - 1
    If StrComp(names(i - 1), names(i)) > 0 Then
      bad = bad + 1
    ElseIf names(i - 1) = names(i) And nums(i) < nums(i - 1) Then
      bad = bad + 1
    End If
  Next
  h = (h * 31 + swaps) Mod 1000003
  For i = 0 To n - 1 Step 7
    h = (h * 31 + Len(names(i)) * 1000 + CLng(Right(nums(i), 3))) Mod 1000003
  Next
Next
WScript.Echo bad & " " & h
