# Voicemail boxes: box numbers to message ids to lengths in an array keyed by box and id (SUBSEP), with a count per box; messages are left (refused when the box is full), listened to (flagged in an array of heard ids), heard ones deleted and emptied boxes closed, and every so often each box's messages and seconds are counted by walking the arrays.
BEGIN {
  BOX_LIMIT = 12
  seed = 11; next_id = 0; refused = 0; listened = 0; listen_secs = 0; deleted = 0; closed = 0; h = 0
  nboxes = 0; nheard = 0
  for (step = 1; step <= 400000; step++) {
    seed = (seed * 1229 + 7) % 65536
    box = 2000 + int(seed / 16) % 250
    op = seed % 10
    if (op < 5) {
      if (!(box in count)) {
        count[box] = 0
        nboxes++
      }
      if (count[box] >= BOX_LIMIT) {
        refused++
      } else {
        next_id++
        msgs[box, next_id] = 5 + int(seed / 4) % 115
        ids[box] = ids[box] " " next_id
        count[box]++
      }
    } else if (op < 8) {
      if (box in count) {
        n = split(ids[box], list, " ")
        for (k = 1; k <= n; k++) {
          id = list[k]
          if (!(id in heard)) {
            heard[id] = 1
            nheard++
            listened++
            listen_secs += msgs[box, id]
          }
        }
      }
    } else if (box in count) {
      n = split(ids[box], list, " ")
      kept = ""
      for (k = 1; k <= n; k++) {
        id = list[k]
        if (id in heard) {
          delete msgs[box, id]
          delete heard[id]
          nheard--
          count[box]--
          deleted++
        } else {
          kept = kept " " id
        }
      }
      ids[box] = kept
      if (count[box] == 0) {
        delete count[box]
        delete ids[box]
        nboxes--
        closed++
      }
    }
    if (step % 2000 == 0) {
      for (b in count) {
        n = split(ids[b], list, " ")
        total = 0
        for (k = 1; k <= n; k++) total += msgs[b, list[k]]
        h = (h + b * count[b] + total) % 1000003
      }
    }
  }
  printf "%d %d %d %d %d %d %d %d\n", refused, listened, listen_secs, deleted, closed, nboxes, nheard, h
}
