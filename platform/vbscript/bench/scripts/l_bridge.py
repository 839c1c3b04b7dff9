# A conference bridge: Bridge objects hold their Participant objects in a Dictionary by id, with Join (refused when full or already in), Leave, Mute and Unmute methods, Count and Talkers properties (Talkers walks the Items and credits each unmuted talker's speaking time), and a Property Let Volume that clamps out-of-range levels; a stream of generated events drives five bridges.


class Participant:
    def __init__(self, pid, name):
        self.id = pid
        self.name = name
        self.talking = False
        self.spoken = 0
        self._volume = 5
        self._muted = False
        self._clamped = 0

    @property
    def volume(self):
        return self._volume

    @volume.setter
    def volume(self, v):
        if v < 0:
            self._volume = 0
            self._clamped += 1
        elif v > 10:
            self._volume = 10
            self._clamped += 1
        else:
            self._volume = v

    @property
    def muted(self):
        return self._muted

    @property
    def clamped(self):
        return self._clamped

    def mute(self):
        self._muted = True
        self.talking = False

    def unmute(self):
        self._muted = False


class Bridge:
    def __init__(self, name, max_size):
        self.name = name
        self.max_size = max_size
        self.refused = 0
        self.departed = 0
        self._members = {}

    @property
    def count(self):
        return len(self._members)

    @property
    def talkers(self):
        n = 0
        for p in self._members.values():
            if p.talking and not p.muted:
                n += 1
                p.spoken += p.volume
        return n

    def join(self, pid, who):
        if pid in self._members or len(self._members) >= self.max_size:
            self.refused += 1
            return False
        self._members[pid] = Participant(pid, who)
        return True

    def leave(self, pid):
        p = self._members.pop(pid, None)
        if p is None:
            return 0
        self.departed += 1
        return p.spoken + p.clamped

    def mute(self, pid):
        if pid in self._members:
            self._members[pid].mute()

    def unmute(self, pid):
        if pid in self._members:
            self._members[pid].unmute()

    def change_volume(self, pid, delta):
        if pid in self._members:
            p = self._members[pid]
            p.volume = p.volume + delta

    def toggle(self, pid):
        if pid in self._members:
            p = self._members[pid]
            if not p.muted:
                p.talking = not p.talking


seed = 17


def next_random(n):
    global seed
    seed = (seed * 1103 + 12345) % 65536
    return (seed // 16) % n


def main():
    names = ["Ann", "Ben", "Cal", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Kim", "Lou"]
    bridges = [Bridge("Room %d" % i, 6 + i) for i in range(5)]
    h = joined = talk = 0
    for _ in range(500000):
        b = bridges[next_random(5)]
        pid = next_random(12)
        kind = next_random(10)
        if kind <= 2:
            if b.join(pid, names[pid]):
                joined += 1
        elif kind == 3:
            h = (h + b.leave(pid)) % 1000003
        elif kind == 4:
            b.mute(pid)
        elif kind == 5:
            b.unmute(pid)
        elif kind <= 7:
            b.change_volume(pid, next_random(9) - 4)
        elif kind == 8:
            b.toggle(pid)
        else:
            talk += b.talkers
        h = (h * 7 + b.count) % 1000003
    for b in bridges:
        h = (h * 31 + b.refused + b.departed * 3 + b.count) % 1000003
    print(joined, talk, h)


main()
