// Voicemail boxes: a Map of box number to a Map of message id to length; messages are left (refused when the box is full), listened to (flagged in a Set of heard ids), heard ones deleted and emptied boxes closed, and every so often each box's messages and seconds are counted through keys and values.
const BOX_LIMIT = 12;
const boxes = new Map();
const heard = new Set();
let seed = 11, nextId = 0, refused = 0, listened = 0, listenSecs = 0, deleted = 0, closed = 0, h = 0;
for (let step = 1; step <= 400000; step++) {
  seed = (seed * 1229 + 7) % 65536;
  const box = 2000 + Math.floor(seed / 16) % 250;
  const op = seed % 10;
  if (op < 5) {
    if (!boxes.has(box)) boxes.set(box, new Map());
    const msgs = boxes.get(box);
    if (msgs.size >= BOX_LIMIT) {
      refused++;
    } else {
      nextId++;
      msgs.set(nextId, 5 + Math.floor(seed / 4) % 115);
    }
  } else if (op < 8) {
    if (boxes.has(box)) {
      const msgs = boxes.get(box);
      for (const id of msgs.keys()) {
        if (!heard.has(id)) {
          heard.add(id);
          listened++;
          listenSecs += msgs.get(id);
        }
      }
    }
  } else if (boxes.has(box)) {
    const msgs = boxes.get(box);
    for (const id of [...msgs.keys()]) {
      if (heard.has(id)) {
        msgs.delete(id);
        heard.delete(id);
        deleted++;
      }
    }
    if (msgs.size === 0) {
      boxes.delete(box);
      closed++;
    }
  }
  if (step % 2000 === 0) {
    for (const [b, msgs] of boxes) {
      let total = 0;
      for (const length of msgs.values()) total += length;
      h = (h + b * msgs.size + total) % 1000003;
    }
  }
}
console.log([refused, listened, listenSecs, deleted, closed, boxes.size, heard.size, h].join(" "));
