# A call-routing session model: each caller presses a string of keys through a
# menu tree read from tables, the prompts played are put together as text, and
# a transfer routes the caller's number by its longest known prefix.
prompts = [
    "Welcome, for accounts press 1, for support press 2",
    "Accounts: balance 1, payments 2, statements 3",
    "Support: faults 1, new line 2, other 3",
    "Payments: card 1, direct debit 2",
    "Faults: line 1, broadband 2, mobile 3",
    "Sorry, that is not a valid choice",
    "Please hold while we connect you to"]
queues = ["billing", "engineers", "sales", "operator"]

next_menu = [[0] * 12 for _ in range(5)]
for m in range(5):
    for k in range(12):
        v = (m * 7 + k * 3) % 10
        if k == 11:
            next_menu[m][k] = 0
        elif v < 5:
            next_menu[m][k] = v
        elif v == 5:
            next_menu[m][k] = -1
        else:
            next_menu[m][k] = 100 + v - 6

routes = {"0": 1, "01": 2, "013": 3, "0207": 4, "07": 5, "0800": 6, "09": 7}


def key_index(ch):
    if ch == "*":
        return 10
    elif ch == "#":
        return 11
    else:
        return ord(ch) - 48


def route_of(number):
    for n in range(4, 0, -1):
        p = number[:n]
        if p in routes:
            return routes[p]
    return 0


def run_call(keys_pressed, number):
    menu = 0
    trunk = 0
    played = prompts[0]
    for p in range(len(keys_pressed)):
        act = next_menu[menu][key_index(keys_pressed[p:p + 1])]
        if act < 0:
            played = played + "; " + prompts[5] + "; " + prompts[menu]
        elif act >= 100:
            played = played + "; " + prompts[6] + " " + queues[act - 100]
            trunk = route_of(number)
            break
        else:
            menu = act
            played = played + "; " + prompts[menu]
    return played, trunk


def main():
    key_chars = "0123456789*#"
    prefixes = "0113 0207 0800 07700 0161 0909 0131 0345".split(" ")
    seed = 9
    check = 0
    transfers = 0
    for i in range(1, 50001):
        presses = ""
        for j in range(1, 2 + i % 6):
            seed = (seed * 57 + 13) % 4099
            presses = presses + key_chars[seed % 12:seed % 12 + 1]
        number = prefixes[seed % 8] + str(100000 + seed)
        text, trunk = run_call(presses, number)
        if trunk > 0:
            transfers = transfers + 1
        check = (check * 3 + len(text) + trunk) % 1000003
    print(str(transfers) + " " + str(check))


main()
