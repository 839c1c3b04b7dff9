# Caller profiles: Caller objects kept in a Dictionary by phone number, looked up for each call (or made and added when new), their calls, minutes, tier and last menu choice updated, and every so often the profiles walked with For Each over the Items to count tiers and minutes.
class Caller:
    def __init__(self, number):
        self.number = number
        self.calls = 0
        self.minutes = 0
        self.tier = 0
        self.last_choice = ""
        self.blocked = False

    def add_call(self, mins, choice):
        self.calls += 1
        self.minutes += mins
        self.last_choice = choice
        if self.calls % 8 == 0 and self.tier < 3:
            self.tier += 1

    def average_minutes(self):
        if self.calls == 0:
            return 0
        return self.minutes // self.calls


profiles = {}
seed = 9
created = 0
for i in range(500):
    c = Caller("0161" + str(3000000 + i * 3))
    profiles[c.number] = c
    created += 1
h = 0
blocked = 0
for i in range(1, 300001):
    seed = (seed * 1103 + 12345) % 65536
    num = "0161" + str(3000000 + (seed // 16) % 2000)
    seed = (seed * 1103 + 12345) % 65536
    mins = (seed // 8) % 30 + 1
    k = (seed // 256) % 5
    choice = "12349"[k:k + 1]
    c = profiles.get(num)
    if c is None:
        c = Caller(num)
        profiles[num] = c
        created += 1
    if c.blocked:
        blocked += 1
    else:
        c.add_call(mins, choice)
        if choice == "9" and c.average_minutes() < 3:
            c.blocked = True
    if i % 3000 == 0:
        gold = busy = talk = 0
        for item in profiles.values():
            if item.tier >= 2:
                gold += 1
            if item.last_choice == "2":
                busy += 1
            talk += item.minutes
        h = (h * 31 + gold * 7 + busy * 3 + talk) % 1000003
print(str(h) + " " + str(len(profiles)) + " " + str(created) + " " + str(blocked))
