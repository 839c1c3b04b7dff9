# A call centre: callers are objects held in ring-buffer queues by priority, free agents take the next caller, callers waiting too long hang up, and each call is charged to the caller's prepaid account.
class Account:
    def __init__(self):
        self.m_balance = 0; self.m_charged = 0

    def open(self, amount):
        self.m_balance = amount; self.m_charged = 0

    @property
    def balance(self): return self.m_balance

    @property
    def charged(self): return self.m_charged

    def charge(self, amount):
        if amount > self.m_balance:
            return False
        else:
            self.m_balance = self.m_balance - amount
            self.m_charged = self.m_charged + amount
            return True

    def top_up(self, amount):
        self.m_balance = self.m_balance + amount


class Caller:
    def __init__(self):
        self.number = 0; self.arrived = 0; self.vip = False; self.m_account = None

    @property
    def account(self): return self.m_account

    @account.setter
    def account(self, a): self.m_account = a


class CallQueue:
    def __init__(self):
        self.slots = []; self.head = 0; self.tail = 0; self.m_count = 0; self.size = 0

    def init(self, size):
        self.slots = [None] * size
        self.size = size; self.head = 0; self.tail = 0; self.m_count = 0

    @property
    def count(self): return self.m_count

    @property
    def front(self): return self.slots[self.head]

    def push(self, c):
        if self.m_count == self.size:
            return False
        else:
            self.slots[self.tail] = c
            self.tail = (self.tail + 1) % self.size
            self.m_count = self.m_count + 1
            return True

    def pop(self):
        c = self.slots[self.head]
        self.slots[self.head] = None
        self.head = (self.head + 1) % self.size
        self.m_count = self.m_count - 1
        return c


class Agent:
    def __init__(self):
        self.busy_until = 0; self.handled = 0; self.talk_time = 0


accounts = []
for i in range(200):
    acc = Account()
    acc.open(500 + (i * 37) % 1000)
    accounts.append(acc)
agents = [Agent() for i in range(6)]
vip_q = CallQueue(); vip_q.init(16)
normal_q = CallQueue(); normal_q.init(20)
seed = 1; dropped = 0; abandoned = 0; refused = 0; wait_sum = 0
for tick in range(1, 250001):
    seed = (seed * 125 + 3) % 8191
    if seed % 3 != 0:
        c = Caller()
        c.number = seed % 200
        c.arrived = tick
        c.vip = (seed % 11 == 0)
        c.account = accounts[c.number]
        if c.vip:
            ok = vip_q.push(c)
        else:
            ok = normal_q.push(c)
        if not ok:
            dropped += 1
    while normal_q.count > 0:
        if tick - normal_q.front.arrived <= 40:
            break
        normal_q.pop()
        abandoned += 1
    for i in range(6):
        a = agents[i]
        if a.busy_until <= tick:
            if vip_q.count > 0:
                c = vip_q.pop()
            elif normal_q.count > 0:
                c = normal_q.pop()
            else:
                break
            length = 3 + (seed + i * 7) % 17
            if c.account.charge(length * 2):
                a.busy_until = tick + length
                a.handled = a.handled + 1
                a.talk_time = a.talk_time + length
                wait_sum = wait_sum + tick - c.arrived
            else:
                refused += 1
                c.account.top_up(300)
check = wait_sum % 1000003
for i in range(6):
    check = (check * 7 + agents[i].handled * (i + 1) + agents[i].talk_time) % 1000003
for i in range(200):
    check = (check * 3 + accounts[i].balance + accounts[i].charged) % 1000003
print(dropped, abandoned, refused, wait_sum, check)
