-- Voicemail boxes: a table of box number to a table of message id to length; messages are left (refused when the box is full), listened to (flagged in a table of heard ids), heard ones deleted and emptied boxes closed, and every so often each box's messages and seconds are counted by walking its table.
local BOX_LIMIT = 12
local boxes, heard, nboxes, nheard = {}, {}, 0, 0
local seed, next_id, refused, listened, listen_secs, deleted, closed, h = 11, 0, 0, 0, 0, 0, 0, 0
for step = 1, 400000 do
  seed = (seed * 1229 + 7) % 65536
  local box = 2000 + (seed // 16) % 250
  local op = seed % 10
  if op < 5 then
    local b = boxes[box]
    if not b then
      b = {n = 0, msgs = {}}
      boxes[box] = b
      nboxes = nboxes + 1
    end
    if b.n >= BOX_LIMIT then
      refused = refused + 1
    else
      next_id = next_id + 1
      b.msgs[next_id] = 5 + (seed // 4) % 115
      b.n = b.n + 1
    end
  elseif op < 8 then
    local b = boxes[box]
    if b then
      for id, len in pairs(b.msgs) do
        if not heard[id] then
          heard[id] = true
          nheard = nheard + 1
          listened = listened + 1
          listen_secs = listen_secs + len
        end
      end
    end
  else
    local b = boxes[box]
    if b then
      for id in pairs(b.msgs) do
        if heard[id] then
          b.msgs[id] = nil
          b.n = b.n - 1
          heard[id] = nil
          nheard = nheard - 1
          deleted = deleted + 1
        end
      end
      if b.n == 0 then
        boxes[box] = nil
        nboxes = nboxes - 1
        closed = closed + 1
      end
    end
  end
  if step % 2000 == 0 then
    for box, b in pairs(boxes) do
      local total = 0
      for _, len in pairs(b.msgs) do
        total = total + len
      end
      h = (h + box * b.n + total) % 1000003
    end
  end
end
print(refused .. " " .. listened .. " " .. listen_secs .. " " .. deleted .. " " .. closed .. " " .. nboxes .. " " .. nheard .. " " .. h)
