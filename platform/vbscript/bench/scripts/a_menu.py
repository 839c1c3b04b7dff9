# A banking menu as a state machine: each call's key presses drive Select Case over the state and the key, collecting a PIN and a payment amount digit by digit, with retries, cancels and invalid keys.
ST_MAIN, ST_PIN, ST_ACCOUNT, ST_AMOUNT, ST_CONFIRM = 0, 1, 2, 3, 4
OUT_HANGUP, OUT_OPERATOR, OUT_LOCKED, OUT_GOODBYE, OUT_INVALID = 0, 1, 2, 3, 4
outcomes = [0] * 5
paid = 0
prompts = 0


def run_call(keys, acct):
    global paid, prompts
    state = ST_MAIN; entry = ""; tries = 0; bad = 0; amount = 0
    outcome = OUT_HANGUP
    for d in keys:
        prompts += 1
        if state == ST_MAIN:
            if d == "1":
                state = ST_PIN; entry = ""
            elif d == "2":
                prompts += 2
            elif d == "0":
                outcome = OUT_OPERATOR; break
            elif d == "*" or d == "#":
                prompts += 1
            else:
                bad += 1
                if bad == 3:
                    outcome = OUT_INVALID; break
        elif state == ST_PIN:
            if d.isdigit():
                entry += d
            elif d == "#":
                if entry == pins[acct % 8]:
                    state = ST_ACCOUNT
                else:
                    tries += 1
                    if tries == 3:
                        outcome = OUT_LOCKED; break
                    entry = ""
            elif d == "*":
                entry = ""
        elif state == ST_ACCOUNT:
            if d == "1":
                prompts += (balances[acct] // 100) % 5
            elif d == "2":
                state = ST_AMOUNT; amount = 0
            elif d == "3":
                state = ST_MAIN
            elif d == "9":
                outcome = OUT_GOODBYE; break
            else:
                bad += 1
                if bad == 3:
                    outcome = OUT_INVALID; break
        elif state == ST_AMOUNT:
            if d == "#":
                state = ST_CONFIRM
            elif d == "*":
                state = ST_ACCOUNT
            else:
                if amount < 100000:
                    amount = amount * 10 + int(d)
        elif state == ST_CONFIRM:
            if d == "1":
                if amount <= balances[acct]:
                    balances[acct] -= amount
                    paid += amount
                state = ST_ACCOUNT
            elif d == "2" or d == "*":
                state = ST_ACCOUNT
    return outcome


pieces = "1 1234# 4321# 2 1 250# 1 * 9 0 7 # 3 2 75# 1# 8 2 5511# 1 3 12*".split(" ")
pins = ["1234", "4321", "5511", "0000", "1234", "4321", "9999", "5511"]
balances = [5000 + i * 10 for i in range(100)]
seed = 5; check = 0
for i in range(1, 100001):
    keys = ""
    n = 4 + i % 9
    for j in range(n):
        seed = (seed * 37 + 11) % 10007
        keys += pieces[seed % 22]
    acct = seed % 100
    r = run_call(keys, acct)
    outcomes[r] += 1
    check = (check * 5 + r * 7 + len(keys)) % 1000003
print(" ".join(str(o) for o in outcomes), paid, prompts, check)
