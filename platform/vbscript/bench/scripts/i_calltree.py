# Callers' numbers kept in a binary search tree: Node objects with Key, Count, Left and Right properties, a Tree class whose Insert and Find are recursive methods (a repeat caller only counts up), then an in-order walk summing each caller's rank, number and calls, tree after tree.


class Node:
    def __init__(self, k):
        self.key = k
        self.count = 1
        self.left = None
        self.right = None


class Tree:
    def __init__(self):
        self.root = None
        self.size = 0
        self.rank = 0

    def new_node(self, k):
        self.size += 1
        return Node(k)

    def insert(self, k):
        if self.root is None:
            self.root = self.new_node(k)
        else:
            self.insert_at(self.root, k)

    def insert_at(self, nd, k):
        if k == nd.key:
            nd.count += 1
        elif k < nd.key:
            if nd.left is None:
                nd.left = self.new_node(k)
            else:
                self.insert_at(nd.left, k)
        else:
            if nd.right is None:
                nd.right = self.new_node(k)
            else:
                self.insert_at(nd.right, k)

    def find(self, k):
        return self.find_at(self.root, k)

    def find_at(self, nd, k):
        if nd is None:
            return 0
        if k == nd.key:
            return nd.count
        if k < nd.key:
            return self.find_at(nd.left, k)
        return self.find_at(nd.right, k)

    def total(self):
        self.rank = 0
        return self.walk(self.root)

    def walk(self, nd):
        t = 0
        if nd is not None:
            t = self.walk(nd.left)
            self.rank += 1
            t = (t + self.rank * (nd.key % 1000) + nd.count) % 1000003
            t = (t + self.walk(nd.right)) % 1000003
        return t


seed = 9
h = 0
for r in range(1, 37):
    t = Tree()
    calls = 2000 + r * 100
    for _ in range(calls):
        seed = (seed * 1103 + 12345) % 65536
        t.insert(7000000 + (seed % 1500) * 37)
    found = 0
    for _ in range(calls):
        seed = (seed * 1103 + 12345) % 65536
        found += t.find(7000000 + (seed % 2000) * 37)
    h = (h * 31 + t.total() + t.size * 7 + found) % 1000003
print(h)
