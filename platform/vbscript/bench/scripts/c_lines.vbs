' Prepaid lines as objects: Property Let checks a top-up or a new tariff, Property Get works out minutes left; each call finds its line by number in a Dictionary and is charged or refused.
Class PrepaidLine
  Private mNumber, mBalance, mRate, mCalls, mSpent
  Public Sub Init(number, balance, rate)
    mNumber = number: mBalance = balance: mRate = rate: mCalls = 0: mSpent = 0
  End Sub
  Public Property Get Number: Number = mNumber: End Property
  Public Property Get Balance: Balance = mBalance: End Property
  Public Property Let Balance(v)
    If v < 0 Then v = 0
    mBalance = v
  End Property
  Public Property Get Rate: Rate = mRate: End Property
  Public Property Let Rate(v)
    If v < 1 Then v = 1
    If v > 50 Then v = 50
    mRate = v
  End Property
  Public Property Get MinutesLeft: MinutesLeft = mBalance \ mRate: End Property
  Public Property Get Calls: Calls = mCalls: End Property
  Public Property Get Spent: Spent = mSpent: End Property
  Public Function Charge(secs)
    Dim cost
    cost = ((secs + 59) \ 60) * mRate
    If cost > mBalance Then
      Charge = False
    Else
      mBalance = mBalance - cost
      mSpent = mSpent + cost
      mCalls = mCalls + 1
      Charge = True
    End If
  End Function
End Class

Dim lines(199), numbers(199), byNumber, ln, i, s, tick, refused, h
Set byNumber = CreateObject("Scripting.Dictionary")
For i = 0 To 199
  numbers(i) = "07700" & (900000 + i * 37)
  Set ln = New PrepaidLine
  ln.Init numbers(i), 500 + (i Mod 9) * 100, 5 + i Mod 7
  Set lines(i) = ln
  byNumber.Add numbers(i), ln
Next
s = 3: refused = 0
For tick = 1 To 600000
  s = (s * 1103 + 12345) Mod 65536
  Set ln = byNumber(numbers(s Mod 200))
  If ln.MinutesLeft < 2 Then ln.Balance = ln.Balance + 300
  If Not ln.Charge(s Mod 400) Then
    refused = refused + 1
    ln.Balance = ln.Balance + 1000
  End If
  If tick Mod 500 = 0 Then ln.Rate = ln.Rate + (s Mod 5) - 2
Next
h = refused
For i = 0 To 199
  Set ln = lines(i)
  h = (h * 31 + ln.Balance + ln.Calls * 3 + ln.Spent Mod 1000 + ln.Rate) Mod 1000003
Next
WScript.Echo h
