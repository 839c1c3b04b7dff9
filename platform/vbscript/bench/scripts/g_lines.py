# Telephone lines as objects: a Line class whose Property Let State accepts only the moves a line can make (idle, ringing, talking, held) and counts the refused ones, Property Get reports it, and a collection class wrapping a growing array with Add, Item and Count holds each shift's lines, made with New in a loop and walked by a Sub.
IDLE, RINGING, TALKING, HELD = 0, 1, 2, 3


class Line:
    def __init__(self):
        self._state = IDLE
        self._refused = 0
        self._calls = 0
        self.number = 0
        self.talk_time = 0

    @property
    def state(self):
        return self._state

    @state.setter
    def state(self, v):
        st = self._state
        if st == IDLE:
            ok = v == RINGING
        elif st == RINGING:
            ok = v == TALKING or v == IDLE
        elif st == TALKING:
            ok = v == HELD or v == IDLE
        elif st == HELD:
            ok = v == TALKING or v == IDLE
        else:
            ok = False
        if ok:
            if v == TALKING and st == RINGING:
                self._calls += 1
            self._state = v
        else:
            self._refused += 1

    @property
    def refused(self):
        return self._refused

    @property
    def calls(self):
        return self._calls


class LineList:
    def __init__(self):
        self._items = []

    def add(self, ln):
        self._items.append(ln)

    def item(self, i):
        return self._items[i]

    @property
    def count(self):
        return len(self._items)


s = 9


def tick(lst):
    global s
    for i in range(lst.count):
        ln = lst.item(i)
        s = (s * 1103 + 12345) % 65536
        ln.state = s % 4
        if ln.state == TALKING:
            ln.talk_time += s % 30


h = 0
for shift in range(1, 1001):
    lines = LineList()
    for i in range(1, 40 + shift % 25 + 1):
        ln = Line()
        ln.number = 2000 + i
        lines.add(ln)
    for _ in range(12):
        tick(lines)
    busy = refused = calls = 0
    for i in range(lines.count):
        ln = lines.item(i)
        if ln.state == TALKING:
            busy += 1
        refused += ln.refused
        calls += ln.calls
        h = (h * 31 + ln.number % 100 + ln.talk_time) % 1000003
    h = (h * 31 + busy * 7 + refused + calls) % 1000003
print(h)
