# Callers in queues of a class: a CallQueue keeps Caller objects in a circular array behind enqueue, dequeue and peek methods and count and is_empty properties; callers carry a checked priority and a wait property, and Agent objects serve several queues through the queues' methods, taking the waiting caller of highest priority.
clock = 0


class Caller:
    def __init__(self):
        self.id = 0; self._priority = 0; self.arrived = 0

    def arrive(self, id, priority):
        self.id = id
        self.priority = priority
        self.arrived = clock

    @property
    def priority(self): return self._priority

    @priority.setter
    def priority(self, p):
        if p < 1: p = 1
        if p > 9: p = 9
        self._priority = p

    @property
    def wait(self): return clock - self.arrived


class CallQueue:
    def __init__(self, size):
        self.slots = [None] * size
        self.head = 0; self.n = 0; self.size = size; self.refused = 0; self.served = 0

    @property
    def count(self): return self.n

    @property
    def is_empty(self): return self.n == 0

    def enqueue(self, c):
        if self.n == self.size:
            self.refused += 1
            return False
        self.slots[(self.head + self.n) % self.size] = c
        self.n += 1
        return True

    def peek(self): return self.slots[self.head]

    def dequeue(self):
        c = self.slots[self.head]
        self.slots[self.head] = None
        self.head = (self.head + 1) % self.size
        self.n -= 1
        self.served += 1
        return c


class Agent:
    def __init__(self):
        self.free_at = 0; self.handled = 0; self.talk_time = 0; self.wait_sum = 0

    def is_free(self): return self.free_at <= clock

    def serve(self, queues):
        best = -1; best_score = -1
        for i in range(len(queues)):
            q = queues[i]
            if not q.is_empty:
                score = q.peek().priority * 100 + q.peek().wait
                if score > best_score:
                    best_score = score; best = i
        if best < 0:
            return 0
        c = queues[best].dequeue()
        self.wait_sum += c.wait
        self.handled += 1
        self.free_at = clock + 4 + (c.id * 7 + clock) % 13
        self.talk_time += self.free_at - clock
        return c.id


queues = [CallQueue(8 + i * 4) for i in range(4)]
agents = [Agent() for i in range(5)]
seed = 7; next_id = 0; h = 0
for clock in range(1, 150001):
    seed = (seed * 1229 + 7) % 65536
    if seed % 10 < 4 + (clock // 1000) % 3:
        c = Caller()
        next_id += 1
        c.arrive(next_id, (seed // 8) % 12 - 1)
        queues[(seed // 128) % 4].enqueue(c)
    for i in range(5):
        if agents[i].is_free():
            served = agents[i].serve(queues)
            if served > 0:
                h = (h * 31 + served * (i + 1)) % 1000003
waiting = 0
for q in queues:
    waiting += q.count
    h = (h * 31 + q.refused * 7 + q.served) % 1000003
for a in agents:
    h = (h * 31 + a.handled + a.talk_time * 3 + a.wait_sum) % 1000003
print(waiting, h)
