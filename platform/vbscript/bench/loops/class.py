class Counter:
    def __init__(self):
        self._total = 0
    @property
    def value(self):
        return self._total
    @value.setter
    def value(self, v):
        self._total = v
    def add(self, n):
        self._total = self._total + n
c = Counter()
for i in range(1, 1000001):
    c.add(3)
    c.value = c.value - 1
print(c.value)
