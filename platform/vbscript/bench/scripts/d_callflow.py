# A call flow driven by events: each event (ring, answer, digit, silence, tick, agent, busy, hangup) is dispatched on the call's state to one function per state, which moves the state and counts prompts, retries, transfers, abandoned calls and talk time.
S_IDLE, S_GREET, S_MENU, S_COLLECT, S_QUEUE, S_AGENT, S_WRAP = range(7)
state = S_IDLE
digits = ""
retries = prompts = transfers = abandoned = talk = waited = calls = h = 0


def retry():
    global retries, prompts, state, waited
    retries += 1
    prompts += 1
    if retries % 3 == 0:
        state = S_QUEUE
        waited = 0


def abandon():
    global abandoned, h, state
    abandoned += 1
    h = (h * 7 + state) % 1000003
    state = S_IDLE


def on_idle(ev, arg):
    global state, prompts
    if ev == "ring":
        state = S_GREET
        prompts += 1


def on_greet(ev, arg):
    global state, prompts
    if ev == "answer":
        state = S_MENU
        prompts += 1
    elif ev == "hangup":
        abandon()


def on_menu(ev, arg):
    global state, digits, prompts, waited
    if ev == "digit":
        if arg == 1:
            state = S_COLLECT
            digits = ""
            prompts += 1
        elif arg == 2:
            state = S_QUEUE
            waited = 0
        elif arg == 9:
            prompts += 1
        else:
            retry()
    elif ev == "silence":
        retry()
    elif ev == "hangup":
        abandon()


def on_collect(ev, arg):
    global state, digits, h, waited
    if ev == "digit":
        if arg == 10:
            if len(digits) >= 4:
                h = (h * 31 + int(digits) % 1000) % 1000003
                state = S_QUEUE
                waited = 0
            else:
                digits = ""
                retry()
        elif len(digits) == 8:
            digits = ""
            retry()
        else:
            digits = digits + str(arg)
    elif ev == "silence":
        retry()
    elif ev == "hangup":
        abandon()


def on_queue(ev, arg):
    global state, waited, prompts, transfers, h
    if ev == "tick":
        waited += 1
        if waited % 4 == 0:
            prompts += 1
    elif ev == "agent":
        state = S_AGENT
        transfers += 1
        h = (h * 31 + waited) % 1000003
    elif ev == "busy":
        state = S_MENU
        prompts += 2
    elif ev == "hangup":
        abandon()


def on_agent(ev, arg):
    global talk, state
    if ev == "tick" or ev == "digit" or ev == "silence":
        talk += 1
    elif ev == "hangup":
        state = S_WRAP


def on_wrap(ev, arg):
    global calls, h, state
    if ev == "tick":
        calls += 1
        h = (h * 7 + talk + prompts) % 1000003
        state = S_IDLE


handlers = [on_idle, on_greet, on_menu, on_collect, on_queue, on_agent, on_wrap]


def next_event(r):
    if state == S_IDLE:
        return "ring"
    if state == S_GREET:
        return "hangup" if r == 0 else "answer"
    if r <= 6:
        return "digit"
    if r <= 8:
        return "silence"
    if r == 14 or r == 15:
        return "agent"
    if r == 16:
        return "busy"
    if r == 17:
        return "hangup"
    return "tick"


s = 3
for i in range(2500000):
    s = (s * 1103 + 12345) % 65536
    ev = next_event(s % 20)
    handlers[state](ev, (s // 20) % 11)
print((h + prompts * 3 + retries * 5 + transfers * 7 + abandoned * 11 + talk + calls) % 1000003)
