'===============================================================
' lib_num2wav.vbs - says numbers, digits, amounts, dates and times
' in English as lists of sound files.
'
' The engine copies this file into each Say Numbers script and calls
' the function of the module's type with the value as text. Every
' function returns the sound names, separated by ",", relative to the
' system voice folder (system\voice\). The sounds are made from
' prompts\numbers.list when the system is built.
'
' A type block is a line beginning with three #, then five lines:
' the type name (from the 9th character), a blank comment, a sample
' (from the 9th character), a blank comment and the function header.
'===============================================================

Const N2W_DIR = "num\"

' A list with one more sound.
Function N2W_Add(sList, sName)
    If sName = "" Then
        N2W_Add = sList
    ElseIf sList = "" Then
        N2W_Add = N2W_DIR & sName & ".wav"
    Else
        N2W_Add = sList & "," & N2W_DIR & sName & ".wav"
    End If
End Function

' Two lists joined.
Function N2W_Join(sA, sB)
    If sA = "" Then
        N2W_Join = sB
    ElseIf sB = "" Then
        N2W_Join = sA
    Else
        N2W_Join = sA & "," & sB
    End If
End Function

' The digits 0 to 9 of a text, in order (everything else dropped).
Function N2W_OnlyDigits(sText)
    Dim i, c, s
    s = ""
    For i = 1 To Len(sText)
        c = Mid(sText, i, 1)
        If c >= "0" And c <= "9" Then s = s & c
    Next
    N2W_OnlyDigits = s
End Function

' 0 to 999 in words; "" for 0.
Function N2W_Below1000(n)
    Dim s, h, r
    s = ""
    h = n \ 100
    r = n Mod 100
    If h > 0 Then
        s = N2W_Add(s, CStr(h))
        s = N2W_Add(s, "hundred")
    End If
    If r >= 20 Then
        s = N2W_Add(s, CStr((r \ 10) * 10))
        If r Mod 10 > 0 Then s = N2W_Add(s, CStr(r Mod 10))
    ElseIf r > 0 Then
        s = N2W_Add(s, CStr(r))
    End If
    N2W_Below1000 = s
End Function

' A whole number given as a text of digits (up to 12 of them) in words.
Function N2W_Whole(sDigits)
    Dim s, sNum, groups, i, g, scaleNames
    sNum = sDigits
    Do While Len(sNum) > 1 And Left(sNum, 1) = "0"
        sNum = Mid(sNum, 2)
    Loop
    If sNum = "" Or sNum = "0" Then
        N2W_Whole = N2W_Add("", "0")
        Exit Function
    End If
    If Len(sNum) > 12 Then
        N2W_Whole = Digits(sNum)
        Exit Function
    End If
    scaleNames = Array("", "thousand", "million", "billion")
    Do While Len(sNum) Mod 3 <> 0
        sNum = "0" & sNum
    Loop
    groups = Len(sNum) \ 3
    s = ""
    For i = 1 To groups
        g = CInt(Mid(sNum, (i - 1) * 3 + 1, 3))
        If g > 0 Then
            s = N2W_Join(s, N2W_Below1000(g))
            s = N2W_Add(s, scaleNames(groups - i))
        End If
    Next
    N2W_Whole = s
End Function

' The day of a month as an ordinal (1 to 31).
Function N2W_Ordinal(n)
    If n < 20 Or n Mod 10 = 0 Then
        N2W_Ordinal = N2W_Add("", "ord" & CStr(n))
    Else
        N2W_Ordinal = N2W_Add(N2W_Add("", CStr((n \ 10) * 10)), "ord" & CStr(n Mod 10))
    End If
End Function

' Month and day (both checked; "" when they are no date).
Function N2W_MonthDay(m, d)
    Dim daysIn
    daysIn = Array(0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)
    If m < 1 Or m > 12 Then
        N2W_MonthDay = ""
    ElseIf d < 1 Or d > daysIn(m) Then
        N2W_MonthDay = ""
    Else
        N2W_MonthDay = N2W_Join(N2W_Add("", "month" & CStr(m)), N2W_Ordinal(d))
    End If
End Function

' Hours and minutes on the 12-hour clock with a.m. or p.m.
Function N2W_Time12(h, m)
    Dim s, h12
    If h < 0 Or h > 23 Or m < 0 Or m > 59 Then
        N2W_Time12 = ""
        Exit Function
    End If
    h12 = h Mod 12
    If h12 = 0 Then h12 = 12
    s = N2W_Below1000(h12)
    If m > 0 And m < 10 Then s = N2W_Add(N2W_Add(s, "oh"), CStr(m))
    If m >= 10 Then s = N2W_Join(s, N2W_Below1000(m))
    If h < 12 Then
        s = N2W_Add(s, "am")
    Else
        s = N2W_Add(s, "pm")
    End If
    N2W_Time12 = s
End Function

' Hours and minutes on the 24-hour clock.
Function N2W_Time24(h, m)
    Dim s
    If h < 0 Or h > 23 Or m < 0 Or m > 59 Then
        N2W_Time24 = ""
        Exit Function
    End If
    If h = 0 Then
        s = N2W_Add("", "0")
    Else
        s = N2W_Below1000(h)
    End If
    If m = 0 Then
        s = N2W_Add(N2W_Add(s, "hundred"), "hours")
    ElseIf m < 10 Then
        s = N2W_Add(N2W_Add(s, "oh"), CStr(m))
    Else
        s = N2W_Join(s, N2W_Below1000(m))
    End If
    N2W_Time24 = s
End Function

' Dollars and cents as whole numbers given as digit texts.
Function N2W_Money(sDollars, sCents)
    Dim s, d, c
    d = N2W_OnlyDigits(sDollars)
    c = N2W_OnlyDigits(sCents)
    Do While Len(d) > 1 And Left(d, 1) = "0"
        d = Mid(d, 2)
    Loop
    If c = "" Then c = "0"
    s = ""
    If d <> "" And d <> "0" Then
        s = N2W_Whole(d)
        If d = "1" Then
            s = N2W_Add(s, "dollar")
        Else
            s = N2W_Add(s, "dollars")
        End If
    End If
    If CInt(c) > 0 Then
        If s <> "" Then s = N2W_Add(s, "and")
        s = N2W_Join(s, N2W_Below1000(CInt(c)))
        If CInt(c) = 1 Then
            s = N2W_Add(s, "cent")
        Else
            s = N2W_Add(s, "cents")
        End If
    End If
    If s = "" Then s = N2W_Add(N2W_Add("", "0"), "dollars")
    N2W_Money = s
End Function

' The four digits of a date, time or date-and-time value at a position, or -1.
Function N2W_Two(sDigits, iPos)
    If Len(sDigits) < iPos + 1 Then
        N2W_Two = -1
    Else
        N2W_Two = CInt(Mid(sDigits, iPos, 2))
    End If
End Function

'###############################################################
'Type:  Digits
'
'Sample 1234 => one two three four
'
Function Digits(sValue)
    Dim i, c, s
    s = ""
    For i = 1 To Len(sValue)
        c = Mid(sValue, i, 1)
        If c >= "0" And c <= "9" Then
            s = N2W_Add(s, c)
        ElseIf c = "*" Then
            s = N2W_Add(s, "star")
        ElseIf c = "#" Then
            s = N2W_Add(s, "pound")
        End If
    Next
    Digits = s
End Function

'###############################################################
'Type:  Number
'
'Sample 1234 => one thousand two hundred thirty four
'
Function SayNumber(sValue)
    Dim s, sText, sWhole, sFraction, p
    sText = Trim(sValue)
    s = ""
    If Left(sText, 1) = "-" Then
        s = N2W_Add(s, "minus")
        sText = Mid(sText, 2)
    End If
    p = InStr(sText, ".")
    If p > 0 Then
        sWhole = N2W_OnlyDigits(Left(sText, p - 1))
        sFraction = N2W_OnlyDigits(Mid(sText, p + 1))
    Else
        sWhole = N2W_OnlyDigits(sText)
        sFraction = ""
    End If
    s = N2W_Join(s, N2W_Whole(sWhole))
    If sFraction <> "" Then
        s = N2W_Add(s, "point")
        s = N2W_Join(s, Digits(sFraction))
    End If
    SayNumber = s
End Function

'###############################################################
'Type:  Amount - Dollars
'
'Sample 1234 => one thousand two hundred thirty four dollars
'
Function SayDollars(sValue)
    Dim sText, p
    sText = Trim(sValue)
    p = InStr(sText, ".")
    If p > 0 Then sText = Left(sText, p - 1)
    If N2W_OnlyDigits(sText) = "1" Then
        SayDollars = N2W_Add(N2W_Add("", "1"), "dollar")
    Else
        SayDollars = N2W_Add(N2W_Whole(N2W_OnlyDigits(sText)), "dollars")
    End If
End Function

'###############################################################
'Type:  Amount - Cents
'
'Sample 1234 => twelve dollars and thirty four cents
'
Function SayCents(sValue)
    Dim d
    d = N2W_OnlyDigits(sValue)
    If Len(d) <= 2 Then
        SayCents = N2W_Money("0", d)
    Else
        SayCents = N2W_Money(Left(d, Len(d) - 2), Right(d, 2))
    End If
End Function

'###############################################################
'Type:  Amount - Dollars and Cents
'
'Sample 12.34 => twelve dollars and thirty four cents
'
Function SayDollarsAndCents(sValue)
    Dim sText, p, c
    sText = Trim(sValue)
    p = InStr(sText, ".")
    If p = 0 Then
        SayDollarsAndCents = N2W_Money(sText, "0")
    Else
        c = Left(N2W_OnlyDigits(Mid(sText, p + 1)) & "00", 2)
        SayDollarsAndCents = N2W_Money(Left(sText, p - 1), c)
    End If
End Function

'###############################################################
'Type:  Date - MMDD
'
'Sample 1225 => December twenty fifth
'
Function SayDateMMDD(sValue)
    Dim d
    d = N2W_OnlyDigits(sValue)
    SayDateMMDD = N2W_MonthDay(N2W_Two(d, 1), N2W_Two(d, 3))
    If SayDateMMDD = "" Or Len(d) <> 4 Then SayDateMMDD = Digits(sValue)
End Function

'###############################################################
'Type:  Date - DDMM
'
'Sample 2512 => December twenty fifth
'
Function SayDateDDMM(sValue)
    Dim d
    d = N2W_OnlyDigits(sValue)
    SayDateDDMM = N2W_MonthDay(N2W_Two(d, 3), N2W_Two(d, 1))
    If SayDateDDMM = "" Or Len(d) <> 4 Then SayDateDDMM = Digits(sValue)
End Function

'###############################################################
'Type:  Date & Time - MMDDHHNN
'
'Sample 12251430 => December twenty fifth two thirty p m
'
Function SayDateTimeMMDDHHNN(sValue)
    Dim d, sDate, sTime
    d = N2W_OnlyDigits(sValue)
    sDate = N2W_MonthDay(N2W_Two(d, 1), N2W_Two(d, 3))
    sTime = N2W_Time12(N2W_Two(d, 5), N2W_Two(d, 7))
    If Len(d) <> 8 Or sDate = "" Or sTime = "" Then
        SayDateTimeMMDDHHNN = Digits(sValue)
    Else
        SayDateTimeMMDDHHNN = N2W_Join(sDate, sTime)
    End If
End Function

'###############################################################
'Type:  Date & Time - DDMMHHNN
'
'Sample 25121430 => December twenty fifth two thirty p m
'
Function SayDateTimeDDMMHHNN(sValue)
    Dim d, sDate, sTime
    d = N2W_OnlyDigits(sValue)
    sDate = N2W_MonthDay(N2W_Two(d, 3), N2W_Two(d, 1))
    sTime = N2W_Time12(N2W_Two(d, 5), N2W_Two(d, 7))
    If Len(d) <> 8 Or sDate = "" Or sTime = "" Then
        SayDateTimeDDMMHHNN = Digits(sValue)
    Else
        SayDateTimeDDMMHHNN = N2W_Join(sDate, sTime)
    End If
End Function

'###############################################################
'Type:  Time am/pm - HHNN
'
'Sample 1234 => twelve thirty four p m
'
Function SayTimeHHNN(sValue)
    Dim d
    d = N2W_OnlyDigits(sValue)
    SayTimeHHNN = N2W_Time12(N2W_Two(d, 1), N2W_Two(d, 3))
    If SayTimeHHNN = "" Or Len(d) <> 4 Then SayTimeHHNN = Digits(sValue)
End Function

'###############################################################
'Type:  Time 24 hour - HHNN
'
'Sample 1405 => fourteen oh five
'
Function SayTime24HHNN(sValue)
    Dim d
    d = N2W_OnlyDigits(sValue)
    SayTime24HHNN = N2W_Time24(N2W_Two(d, 1), N2W_Two(d, 3))
    If SayTime24HHNN = "" Or Len(d) <> 4 Then SayTime24HHNN = Digits(sValue)
End Function
