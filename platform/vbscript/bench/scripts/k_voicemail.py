# Voicemail boxes: a dict of box number to a dict of message id to length; messages are left (refused when the box is full), listened to (flagged in a dict of heard ids), heard ones deleted and emptied boxes closed, and every so often each box's messages and seconds are counted through keys and values.
BOX_LIMIT = 12
boxes = {}
heard = {}
seed = 11; next_id = 0; refused = 0; listened = 0; listen_secs = 0; deleted = 0; closed = 0; h = 0
for step in range(1, 400001):
    seed = (seed * 1229 + 7) % 65536
    box = 2000 + (seed // 16) % 250
    op = seed % 10
    if op < 5:
        if box not in boxes:
            boxes[box] = {}
        msgs = boxes[box]
        if len(msgs) >= BOX_LIMIT:
            refused += 1
        else:
            next_id += 1
            msgs[next_id] = 5 + (seed // 4) % 115
    elif op < 8:
        if box in boxes:
            msgs = boxes[box]
            for id in msgs:
                if id not in heard:
                    heard[id] = True
                    listened += 1
                    listen_secs += msgs[id]
    elif box in boxes:
        msgs = boxes[box]
        for id in list(msgs.keys()):
            if id in heard:
                del msgs[id]
                del heard[id]
                deleted += 1
        if len(msgs) == 0:
            del boxes[box]
            closed += 1
    if step % 2000 == 0:
        for box in boxes:
            msgs = boxes[box]
            total = 0
            for length in msgs.values():
                total += length
            h = (h + box * len(msgs) + total) % 1000003
print(refused, listened, listen_secs, deleted, closed, len(boxes), len(heard), h)
