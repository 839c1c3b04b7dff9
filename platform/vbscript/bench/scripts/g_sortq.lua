-- Callers of a queue sorted inside a function with locals: an insertion sort of parallel arrays of caller ids, waits and priorities, highest priority first and then longest wait, each move made in all three arrays; each batch's order is checked and hashed.
local N = 60
local ids, waits, pris = {}, {}, {}

local function sortQueue(qid, qwait, qpri, n)
  local moved = 0
  for i = 2, n do
    local id, w, p = qid[i], qwait[i], qpri[i]
    local j = i - 1
    while j >= 1 do
      if qpri[j] > p then break end
      if qpri[j] == p and qwait[j] >= w then break end
      qid[j + 1] = qid[j]; qwait[j + 1] = qwait[j]; qpri[j + 1] = qpri[j]
      j = j - 1
      moved = moved + 1
    end
    qid[j + 1] = id; qwait[j + 1] = w; qpri[j + 1] = p
  end
  return moved
end

local function inOrder(qwait, qpri, n)
  for i = 2, n do
    if qpri[i - 1] < qpri[i] or (qpri[i - 1] == qpri[i] and qwait[i - 1] < qwait[i]) then
      return false
    end
  end
  return true
end

local s, h, moves, bad = 3, 0, 0, 0
for batch = 1, 3000 do
  for i = 1, N do
    s = (s * 1103 + 12345) % 65536
    ids[i] = batch * 100 + i - 1
    waits[i] = s % 600
    pris[i] = (s // 600) % 5
  end
  moves = moves + sortQueue(ids, waits, pris, N)
  if not inOrder(waits, pris, N) then bad = bad + 1 end
  for i = 1, N, 7 do
    h = (h * 31 + ids[i] % 1000 + waits[i]) % 1000003
  end
end
h = (h * 31 + moves % 1000003) % 1000003
h = (h * 31 + bad) % 1000003
print(h)
