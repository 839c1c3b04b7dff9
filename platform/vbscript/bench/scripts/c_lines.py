# Prepaid lines as objects: Property Let checks a top-up or a new tariff, Property Get works out minutes left; each call finds its line by number in a Dictionary and is charged or refused.
class PrepaidLine:
    def __init__(self, number, balance, rate):
        self._number = number
        self._balance = balance
        self._rate = rate
        self._calls = 0
        self._spent = 0

    @property
    def number(self):
        return self._number

    @property
    def balance(self):
        return self._balance

    @balance.setter
    def balance(self, v):
        if v < 0:
            v = 0
        self._balance = v

    @property
    def rate(self):
        return self._rate

    @rate.setter
    def rate(self, v):
        if v < 1:
            v = 1
        if v > 50:
            v = 50
        self._rate = v

    @property
    def minutes_left(self):
        return self._balance // self._rate

    @property
    def calls(self):
        return self._calls

    @property
    def spent(self):
        return self._spent

    def charge(self, secs):
        cost = ((secs + 59) // 60) * self._rate
        if cost > self._balance:
            return False
        self._balance -= cost
        self._spent += cost
        self._calls += 1
        return True


numbers = ["07700" + str(900000 + i * 37) for i in range(200)]
lines = []
by_number = {}
for i in range(200):
    ln = PrepaidLine(numbers[i], 500 + (i % 9) * 100, 5 + i % 7)
    lines.append(ln)
    by_number[numbers[i]] = ln
s = 3
refused = 0
for tick in range(1, 600001):
    s = (s * 1103 + 12345) % 65536
    ln = by_number[numbers[s % 200]]
    if ln.minutes_left < 2:
        ln.balance = ln.balance + 300
    if not ln.charge(s % 400):
        refused += 1
        ln.balance = ln.balance + 1000
    if tick % 500 == 0:
        ln.rate = ln.rate + (s % 5) - 2
h = refused
for ln in lines:
    h = (h * 31 + ln.balance + ln.calls * 3 + ln.spent % 1000 + ln.rate) % 1000003
print(h)
