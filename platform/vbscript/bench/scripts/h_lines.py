# Thirty phone lines served together: each line's state, timer, retry count and buffer of keyed digits kept in arrays, one Function per state taking the line's next event and handing back its next state, driven round-robin tick by tick with a pseudo-random event per line.
LINES = 30
IDLE, RINGING, GREETING, MENU, PIN, QUEUED, TALKING, WRAPUP = range(8)
state = [IDLE] * LINES
line_timer = [0] * LINES
retries = [0] * LINES
digits = [""] * LINES
visits = [0] * 8
seed = 5
free_agents = 6
answered = abandoned = refused = talk_time = pins_ok = 0


def next_event():
    global seed
    seed = (seed * 1103 + 12345) % 65536
    return (seed // 16) % 12


def on_idle(ln, ev):
    if ev == 0:
        line_timer[ln] = 0
        retries[ln] = 0
        digits[ln] = ""
        return RINGING
    return IDLE


def on_ringing(ln, ev):
    global abandoned, answered
    line_timer[ln] += 1
    if ev == 11:
        abandoned += 1
        return IDLE
    if ev < 4 or line_timer[ln] >= 4:
        answered += 1
        line_timer[ln] = 0
        return GREETING
    return RINGING


def on_greeting(ln, ev):
    global abandoned
    line_timer[ln] += 1
    if ev == 11:
        abandoned += 1
        return IDLE
    if line_timer[ln] >= 3:
        line_timer[ln] = 0
        digits[ln] = ""
        return MENU
    return GREETING


def on_menu(ln, ev):
    global abandoned, refused
    line_timer[ln] += 1
    nxt = MENU
    if ev == 11:
        abandoned += 1
        nxt = IDLE
    elif ev < 10:
        key = str(ev)
        line_timer[ln] = 0
        if key == "1":
            digits[ln] = ""
            nxt = PIN
        elif key == "2" or key == "3":
            nxt = QUEUED
        elif key == "9":
            nxt = GREETING
        else:
            retries[ln] += 1
    elif line_timer[ln] >= 3:
        line_timer[ln] = 0
        retries[ln] += 1
    if nxt == MENU and retries[ln] >= 3:
        refused += 1
        nxt = IDLE
    return nxt


def on_pin(ln, ev):
    global abandoned, refused, pins_ok
    if ev == 11:
        abandoned += 1
        return IDLE
    if ev < 10:
        digits[ln] += str(ev)
        if len(digits[ln]) == 4:
            total = 0
            for i in range(4):
                total += int(digits[ln][i])
            if total % 3 != 0:
                pins_ok += 1
                line_timer[ln] = 0
                return QUEUED
            retries[ln] += 1
            digits[ln] = ""
            if retries[ln] >= 3:
                refused += 1
                return IDLE
    return PIN


def on_queued(ln, ev):
    global abandoned, free_agents
    line_timer[ln] += 1
    if ev == 11 or line_timer[ln] > 40:
        abandoned += 1
        return IDLE
    if free_agents > 0 and ev < 6:
        free_agents -= 1
        line_timer[ln] = 0
        return TALKING
    return QUEUED


def on_talking(ln, ev):
    global talk_time
    line_timer[ln] += 1
    if ev == 11 or line_timer[ln] > 25:
        talk_time += line_timer[ln]
        line_timer[ln] = 0
        return WRAPUP
    return TALKING


def on_wrap_up(ln, ev):
    global free_agents
    line_timer[ln] += 1
    if line_timer[ln] >= 2:
        free_agents += 1
        return IDLE
    return WRAPUP


handlers = [on_idle, on_ringing, on_greeting, on_menu, on_pin, on_queued, on_talking, on_wrap_up]
for tick in range(40000):
    for ln in range(LINES):
        ev = next_event()
        s = state[ln]
        visits[s] += 1
        state[ln] = handlers[s](ln, ev)
h = 0
for s in range(8):
    h = (h * 31 + visits[s]) % 1000003
print(" ".join(str(x) for x in (h, answered, abandoned, refused, pins_ok, talk_time, free_agents)))
