# Callers of a queue sorted inside a function with locals: an insertion sort of parallel arrays of caller ids, waits and priorities, highest priority first and then longest wait, each move made in all three arrays; each batch's order is checked and hashed.
N = 60


def sort_queue(qid, qwait, qpri, n):
    moved = 0
    for i in range(1, n):
        cid, w, p = qid[i], qwait[i], qpri[i]
        j = i - 1
        while j >= 0:
            if qpri[j] > p:
                break
            if qpri[j] == p and qwait[j] >= w:
                break
            qid[j + 1] = qid[j]
            qwait[j + 1] = qwait[j]
            qpri[j + 1] = qpri[j]
            j -= 1
            moved += 1
        qid[j + 1] = cid
        qwait[j + 1] = w
        qpri[j + 1] = p
    return moved


def in_order(qwait, qpri, n):
    for i in range(1, n):
        if qpri[i - 1] < qpri[i] or (qpri[i - 1] == qpri[i] and qwait[i - 1] < qwait[i]):
            return False
    return True


def main():
    ids = [0] * N
    waits = [0] * N
    pris = [0] * N
    s = 3
    h = 0
    moves = 0
    bad = 0
    for batch in range(1, 3001):
        for i in range(N):
            s = (s * 1103 + 12345) % 65536
            ids[i] = batch * 100 + i
            waits[i] = s % 600
            pris[i] = (s // 600) % 5
        moves += sort_queue(ids, waits, pris, N)
        if not in_order(waits, pris, N):
            bad += 1
        for i in range(0, N, 7):
            h = (h * 31 + ids[i] % 1000 + waits[i]) % 1000003
    h = (h * 31 + moves % 1000003) % 1000003
    h = (h * 31 + bad) % 1000003
    print(h)


main()
