# Agents with skills answer calls from a ring-buffer queue: the queue's size sits behind Property Get/Let and its methods call each other through Me, agents are made with New in a loop and kept in an array, each holding a Skill object, and every call goes to the best-scored free agent.
class Skill:
    def __init__(self):
        self._level = 0

    @property
    def level(self):
        return self._level

    @level.setter
    def level(self, v):
        if v < 1:
            self._level = 1
        elif v > 9:
            self._level = 9
        else:
            self._level = v

    def covers(self, need):
        return self._level >= need


class PhoneCall:
    def __init__(self):
        self.number = 0
        self.need = 0
        self.length = 0
        self.arrived = 0


class Agent:
    def __init__(self):
        self.id = 0
        self._skill = None
        self._busy_until = 0
        self._handled = 0
        self._talk = 0

    def init(self, n, lvl):
        self.id = n
        self._skill = Skill()
        self._skill.level = lvl
        self._busy_until = 0
        self._handled = 0
        self._talk = 0

    @property
    def skill(self):
        return self._skill

    @property
    def handled(self):
        return self._handled

    @property
    def talk(self):
        return self._talk

    def is_free(self, t):
        return self._busy_until <= t

    def score(self, c, t):
        if not self.is_free(t):
            return -1
        elif not self._skill.covers(c.need):
            return -1
        else:
            return 100 - (self._skill.level - c.need) * 10 - self._handled % 7

    def add_talk(self, n):
        self._talk += n

    def take(self, c, t):
        self._busy_until = t + c.length
        self._handled += 1
        self.add_talk(c.length)
        if self._handled % 25 == 0:
            self._skill.level = self._skill.level + 1


class CallRing:
    def __init__(self):
        self._buf = []
        self._head = 0
        self._count = 0
        self._cap = 0
        self._dropped = 0

    @property
    def capacity(self):
        return self._cap

    @capacity.setter
    def capacity(self, n):
        self._buf = [None] * n
        self._cap = n
        self._head = 0
        self._count = 0

    @property
    def count(self):
        return self._count

    @property
    def dropped(self):
        return self._dropped

    def is_full(self):
        return self._count == self._cap

    @property
    def front(self):
        return self._buf[self._head]

    def pop(self):
        c = self._buf[self._head]
        self._buf[self._head] = None
        self._head = (self._head + 1) % self._cap
        self._count -= 1
        return c

    def drop_oldest(self):
        self.pop()
        self._dropped += 1

    def push(self, c):
        if self.is_full():
            self.drop_oldest()
        self._buf[(self._head + self._count) % self._cap] = c
        self._count += 1


NAGENTS = 16
agents = []
for i in range(NAGENTS):
    a = Agent()
    a.init(i, 1 + i % 6)
    agents.append(a)
q = CallRing()
q.capacity = 12
s = 7
h = 0
served = 0
waited = 0
for t in range(1, 40001):
    s = (s * 1103 + 12345) % 65536
    if s % 3 != 0:
        c = PhoneCall()
        c.number = s
        c.need = 1 + s % 5
        c.length = 6 + s % 41
        c.arrived = t
        q.push(c)
    while q.count > 0:
        c = q.front
        best = -1
        best_score = -1
        for i in range(NAGENTS):
            sc = agents[i].score(c, t)
            if sc > best_score:
                best_score = sc
                best = i
        if best < 0:
            break
        q.pop()
        agents[best].take(c, t)
        waited += t - c.arrived
        served += 1
        h = (h * 31 + best * 7 + c.need) % 1000003
for i in range(NAGENTS):
    h = (h * 31 + agents[i].handled + agents[i].talk % 1000 + agents[i].skill.level) % 1000003
h = (h * 31 + served) % 1000003
h = (h * 31 + q.dropped) % 1000003
h = (h * 31 + waited % 1000003) % 1000003
print(h)
