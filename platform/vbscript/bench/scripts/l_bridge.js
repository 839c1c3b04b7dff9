// A conference bridge: Bridge objects hold their Participant objects in a Dictionary by id, with Join (refused when full or already in), Leave, Mute and Unmute methods, Count and Talkers properties (Talkers walks the Items and credits each unmuted talker's speaking time), and a Property Let Volume that clamps out-of-range levels; a stream of generated events drives five bridges.
class Participant {
  constructor(id, name) {
    this.id = id;
    this.name = name;
    this.talking = false;
    this.spoken = 0;
    this._volume = 5;
    this._muted = false;
    this._clamped = 0;
  }

  get volume() { return this._volume; }

  set volume(v) {
    if (v < 0) {
      this._volume = 0;
      this._clamped++;
    } else if (v > 10) {
      this._volume = 10;
      this._clamped++;
    } else {
      this._volume = v;
    }
  }

  get muted() { return this._muted; }
  get clamped() { return this._clamped; }

  mute() {
    this._muted = true;
    this.talking = false;
  }

  unmute() { this._muted = false; }
}

class Bridge {
  constructor(name, maxSize) {
    this.name = name;
    this.maxSize = maxSize;
    this.refused = 0;
    this.departed = 0;
    this.members = new Map();
  }

  get count() { return this.members.size; }

  get talkers() {
    let n = 0;
    for (const p of this.members.values()) {
      if (p.talking && !p.muted) {
        n++;
        p.spoken += p.volume;
      }
    }
    return n;
  }

  join(id, who) {
    if (this.members.has(id) || this.members.size >= this.maxSize) {
      this.refused++;
      return false;
    }
    this.members.set(id, new Participant(id, who));
    return true;
  }

  leave(id) {
    const p = this.members.get(id);
    if (p === undefined) return 0;
    this.members.delete(id);
    this.departed++;
    return p.spoken + p.clamped;
  }

  mute(id) {
    if (this.members.has(id)) this.members.get(id).mute();
  }

  unmute(id) {
    if (this.members.has(id)) this.members.get(id).unmute();
  }

  changeVolume(id, delta) {
    if (this.members.has(id)) {
      const p = this.members.get(id);
      p.volume = p.volume + delta;
    }
  }

  toggle(id) {
    if (this.members.has(id)) {
      const p = this.members.get(id);
      if (!p.muted) p.talking = !p.talking;
    }
  }
}

let seed = 17;
function nextRandom(n) {
  seed = (seed * 1103 + 12345) % 65536;
  return Math.floor(seed / 16) % n;
}

const names = ["Ann", "Ben", "Cal", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Kim", "Lou"];
const bridges = [];
for (let i = 0; i < 5; i++) bridges.push(new Bridge("Room " + i, 6 + i));
let h = 0, joined = 0, talk = 0;
for (let i = 1; i <= 500000; i++) {
  const b = bridges[nextRandom(5)];
  const id = nextRandom(12);
  switch (nextRandom(10)) {
    case 0: case 1: case 2:
      if (b.join(id, names[id])) joined++;
      break;
    case 3:
      h = (h + b.leave(id)) % 1000003;
      break;
    case 4:
      b.mute(id);
      break;
    case 5:
      b.unmute(id);
      break;
    case 6: case 7:
      b.changeVolume(id, nextRandom(9) - 4);
      break;
    case 8:
      b.toggle(id);
      break;
    default:
      talk += b.talkers;
  }
  h = (h * 7 + b.count) % 1000003;
}
for (const b of bridges) h = (h * 31 + b.refused + b.departed * 3 + b.count) % 1000003;
console.log(joined + " " + talk + " " + h);
