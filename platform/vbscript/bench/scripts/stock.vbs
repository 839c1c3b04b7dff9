' An inventory model: items with quantities and prices behind properties, a
' store whose orders, restocking and valuation call the items' methods.
Class Item
  Private mCode, mQty, mPrice, mShipped
  Public Sub Init(code, qty, price)
    mCode = code: mQty = qty: mPrice = price: mShipped = 0
  End Sub
  Public Property Get Code: Code = mCode: End Property
  Public Property Get Qty: Qty = mQty: End Property
  Public Property Let Qty(v): mQty = v: End Property
  Public Property Get Price: Price = mPrice: End Property
  Public Property Let Price(v)
    If v < 1 Then v = 1
    mPrice = v
  End Property
  Public Property Get Shipped: Shipped = mShipped: End Property
  Public Function CanShip(n)
    CanShip = (n <= mQty)
  End Function
  Public Function Ship(n)
    If CanShip(n) Then
      Qty = Qty - n
      mShipped = mShipped + n
      Ship = n * Price
    Else
      Ship = 0
    End If
  End Function
  Public Function Value()
    Value = Qty * Price
  End Function
End Class

Class Store
  Private items(), count, mSales, mMissed
  Public Sub Init(n)
    Dim i, it
    ReDim items(n - 1)
    count = n
    For i = 0 To n - 1
      Set it = New Item
      it.Init i, 50 + i Mod 7, 100 + (i * 37) Mod 900
      Set items(i) = it
    Next
    mSales = 0: mMissed = 0
  End Sub
  Public Property Get Sales: Sales = mSales: End Property
  Public Property Get Missed: Missed = mMissed: End Property
  Public Sub Order(code, n)
    Dim got
    got = items(code).Ship(n)
    If got = 0 Then
      mMissed = mMissed + 1
      Restock code, n * 3
    Else
      mSales = (mSales + got) Mod 1000003
    End If
  End Sub
  Public Sub Restock(code, n)
    Dim it
    Set it = items(code)
    it.Qty = it.Qty + n
    it.Price = it.Price + 1
  End Sub
  Public Sub Discount(pct)
    Dim i
    For i = 0 To count - 1
      items(i).Price = items(i).Price - items(i).Price * pct \ 100
    Next
  End Sub
  Public Function TotalValue()
    Dim i, t
    t = 0
    For i = 0 To count - 1
      t = t + items(i).Value()
    Next
    TotalValue = t
  End Function
End Class

Dim shop, k, seed, check
Set shop = New Store
shop.Init 40
seed = 7: check = 0
For k = 1 To 240000
  seed = (seed * 75 + 74) Mod 65537
  shop.Order seed Mod 40, 1 + seed Mod 9
  If k Mod 2000 = 0 Then
    shop.Discount 5
    check = (check + shop.TotalValue()) Mod 1000003
  End If
Next
WScript.Echo shop.Sales & " " & shop.Missed & " " & check
