# Calls held in a linked list ordered by priority: call objects come from a factory function that reuses finished ones, agents take the best-scored call found by walking the list, bill it through the call's own methods and hand it back, and calls waiting too long are dropped.
class CallRec:
    def init(self, num, prio, t):
        self.number = num
        self.priority = prio
        self.arrived = t
        self.talk = 0
        self.next_call = None

    def waited(self, now):
        return now - self.arrived

    def score(self, now):
        return self.priority * 20 + self.waited(now)

    def cost(self):
        return ((self.talk + 59) // 60) * (5 + self.priority * 2)


class CallList:
    def __init__(self):
        self.head = None
        self.count = 0

    def push(self, c):
        c.next_call = self.head
        self.head = c
        self.count += 1

    def pop(self):
        c = self.head
        self.head = c.next_call
        self.count -= 1
        return c

    def insert(self, c):
        prev = None
        cur = self.head
        while cur is not None:
            if cur.priority < c.priority:
                break
            prev = cur
            cur = cur.next_call
        c.next_call = cur
        if prev is None:
            self.head = c
        else:
            prev.next_call = c
        self.count += 1

    def unlink(self, prev, cur):
        if prev is None:
            self.head = cur.next_call
        else:
            prev.next_call = cur.next_call
        self.count -= 1

    def take_best(self, now):
        prev = None
        cur = self.head
        best = best_prev = None
        top = -1
        while cur is not None:
            sc = cur.score(now)
            if sc > top:
                top = sc
                best = cur
                best_prev = prev
            prev = cur
            cur = cur.next_call
        self.unlink(best_prev, best)
        return best

    def drop_older(self, now, limit, pool):
        prev = None
        cur = self.head
        n = 0
        while cur is not None:
            nxt = cur.next_call
            if cur.waited(now) > limit:
                self.unlink(prev, cur)
                pool.push(cur)
                n += 1
            else:
                prev = cur
            cur = nxt
        return n


class Agent:
    def __init__(self):
        self.busy = 0
        self.handled = 0
        self.earned = 0
        self.call = None

    def take(self, c, now):
        self.call = c
        self.busy = c.priority + c.number % 5 + 1
        self.handled += 1
        return c.waited(now)

    def tick(self):
        self.busy -= 1

    def finish(self):
        c = self.call
        c.talk = (c.number % 7 + 1) * 45 + self.busy
        self.earned += c.cost()
        self.call = None
        return c


def make_call(pool, num, prio, t):
    c = pool.pop() if pool.count > 0 else CallRec()
    c.init(num, prio, t)
    return c


queue = CallList()
pool = CallList()
agents = [Agent() for _ in range(4)]
s = 5
h = 0
dropped = 0
for t in range(1, 200001):
    s = (s * 1103 + 12345) % 65536
    if s % 3 != 0:
        queue.insert(make_call(pool, 10000 + s, s % 4, t))
    for ag in agents:
        if ag.busy > 0:
            ag.tick()
            if ag.busy == 0:
                pool.push(ag.finish())
        elif queue.count > 0:
            h = (h * 31 + ag.take(queue.take_best(t), t)) % 1000003
    if t % 50 == 0:
        dropped += queue.drop_older(t, 40, pool)
for ag in agents:
    h = (h * 31 + ag.earned + ag.handled) % 1000003
print((h + dropped * 7 + queue.count + pool.count) % 1000003)
