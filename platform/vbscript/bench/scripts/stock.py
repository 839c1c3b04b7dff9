# An inventory model: items with quantities and prices behind properties, a
# store whose orders, restocking and valuation call the items' methods.
class Item:
    def __init__(self):
        self.m_code = 0; self.m_qty = 0; self.m_price = 0; self.m_shipped = 0

    def init(self, code, qty, price):
        self.m_code = code; self.m_qty = qty; self.m_price = price; self.m_shipped = 0

    @property
    def code(self): return self.m_code

    @property
    def qty(self): return self.m_qty

    @qty.setter
    def qty(self, v): self.m_qty = v

    @property
    def price(self): return self.m_price

    @price.setter
    def price(self, v):
        if v < 1:
            v = 1
        self.m_price = v

    @property
    def shipped(self): return self.m_shipped

    def can_ship(self, n):
        return n <= self.m_qty

    def ship(self, n):
        if self.can_ship(n):
            self.qty = self.qty - n
            self.m_shipped = self.m_shipped + n
            return n * self.price
        else:
            return 0

    def value(self):
        return self.qty * self.price


class Store:
    def __init__(self):
        self.items = []; self.count = 0; self.m_sales = 0; self.m_missed = 0

    def init(self, n):
        self.items = [None] * n
        self.count = n
        for i in range(n):
            it = Item()
            it.init(i, 50 + i % 7, 100 + (i * 37) % 900)
            self.items[i] = it
        self.m_sales = 0; self.m_missed = 0

    @property
    def sales(self): return self.m_sales

    @property
    def missed(self): return self.m_missed

    def order(self, code, n):
        got = self.items[code].ship(n)
        if got == 0:
            self.m_missed = self.m_missed + 1
            self.restock(code, n * 3)
        else:
            self.m_sales = (self.m_sales + got) % 1000003

    def restock(self, code, n):
        it = self.items[code]
        it.qty = it.qty + n
        it.price = it.price + 1

    def discount(self, pct):
        for i in range(self.count):
            self.items[i].price = self.items[i].price - self.items[i].price * pct // 100

    def total_value(self):
        t = 0
        for i in range(self.count):
            t = t + self.items[i].value()
        return t


def main():
    shop = Store()
    shop.init(40)
    seed = 7
    check = 0
    for k in range(1, 240001):
        seed = (seed * 75 + 74) % 65537
        shop.order(seed % 40, 1 + seed % 9)
        if k % 2000 == 0:
            shop.discount(5)
            check = (check + shop.total_value()) % 1000003
    print(str(shop.sales) + " " + str(shop.missed) + " " + str(check))


main()
