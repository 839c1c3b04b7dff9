# Call routing by longest dialled prefix: a dictionary of prefix routes is tried from the longest prefix down, calls and minutes are counted per route in dictionaries keyed by the route's name, routes are withdrawn and restored, and the totals are walked through keys and values.
routes = {}
calls = {}
mins = {}
for i in range(1, 601):
    pre = str(10000 + (i * 7919) % 90000)[:i % 4 + 2]
    if pre not in routes:
        routes[pre] = "R" + str(i % 37)
s = 11
h = 0
held = ""
held_route = None
for i in range(1, 300001):
    s = (s * 1103 + 12345) % 65536
    num = str(10000 + s) + str((s * 7) % 1000)
    route = "LOCAL"
    for k in range(6, 1, -1):
        p = num[:k]
        if p in routes:
            route = routes[p]
            break
    if route in calls:
        calls[route] += 1
        mins[route] += s % 600
    else:
        calls[route] = 1
        mins[route] = s % 600
    if i % 500 == 0:
        if held != "":
            routes[held] = held_route
        held = num[:3]
        if held in routes:
            held_route = routes[held]
            del routes[held]
        else:
            held = ""
        route = "R" + str((i // 500) % 37)
        if route in calls:
            h = (h * 31 + calls[route] + mins[route]) % 1000003
            del calls[route]
            del mins[route]
        h = (h * 31 + len(calls) + len(routes)) % 1000003
for key, n in calls.items():
    h = (h + len(key) * n + mins[key] * ord(key[-1])) % 1000003
print(h)
