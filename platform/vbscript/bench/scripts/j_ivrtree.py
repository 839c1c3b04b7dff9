# IVR menu tree of MenuNode objects (prompt, key, children held in an array property, action), walked by generated caller key presses: each step finds the child for the key, counts the visit with a method, runs a leaf's action, goes back to the top on * and replays the prompt on a bad key.
class MenuNode:
    def __init__(self, prompt, key, action):
        self.prompt = prompt
        self.key = key
        self.children = []
        self.action = action
        self.visits = 0

    def add_child(self, node):
        self.children.append(node)

    def find_child(self, k):
        for child in self.children:
            if child.key == k:
                return child
        return None

    def visit(self):
        self.visits += 1


nodes = []


def make_node(prompt, key, action):
    n = MenuNode(prompt, key, action)
    nodes.append(n)
    return n


root = make_node("Welcome, please choose a service", "", "")
for a in range(1, 10):
    m1 = make_node("Service %d menu" % a, str(a), "")
    root.add_child(m1)
    for b in range(1, 5):
        m2 = make_node("Service %d option %d" % (a, b), str(b), "")
        m1.add_child(m2)
        for c in range(1, 4):
            act = "transfer:operator" if c == 3 else "queue:%d" % (a * 100 + b * 10 + c)
            m2.add_child(make_node("Connecting you now", str(c), act))

keys = "0123456789*#"
seed = 21
h = 0
bad = 0
queued = 0
transfers = 0
hangups = 0
for cl in range(80000):
    node = root
    root.visit()
    for steps in range(12):
        seed = (seed * 1103 + 12345) % 65536
        k = keys[(seed // 32) % 12]
        if k == "#":
            hangups += 1
            break
        elif k == "*":
            node = root
            root.visit()
        else:
            nxt = node.find_child(k)
            if nxt is None:
                bad += 1
                h = (h * 31 + len(node.prompt)) % 1000003
            else:
                node = nxt
                node.visit()
                if node.action != "":
                    if node.action.startswith("queue:"):
                        queued += 1
                        h = (h * 31 + int(node.action[6:])) % 1000003
                    else:
                        transfers += 1
                    break
for n in nodes:
    h = (h * 31 + n.visits) % 1000003
print("%d %d %d %d %d" % (h, bad, queued, transfers, hangups))
