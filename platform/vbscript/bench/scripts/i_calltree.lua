-- Callers' numbers kept in a binary search tree: Node objects with Key, Count, Left and Right properties, a Tree class whose Insert and Find are recursive methods (a repeat caller only counts up), then an in-order walk summing each caller's rank, number and calls, tree after tree.
local Node = {}
Node.__index = Node

function Node.new(k)
  return setmetatable({ key = k, count = 1, left = nil, right = nil }, Node)
end

local Tree = {}
Tree.__index = Tree

function Tree.new()
  return setmetatable({ root = nil, size = 0, rank = 0 }, Tree)
end

function Tree:newNode(k)
  self.size = self.size + 1
  return Node.new(k)
end

function Tree:insert(k)
  if self.root == nil then
    self.root = self:newNode(k)
  else
    self:insertAt(self.root, k)
  end
end

function Tree:insertAt(nd, k)
  if k == nd.key then
    nd.count = nd.count + 1
  elseif k < nd.key then
    if nd.left == nil then
      nd.left = self:newNode(k)
    else
      self:insertAt(nd.left, k)
    end
  else
    if nd.right == nil then
      nd.right = self:newNode(k)
    else
      self:insertAt(nd.right, k)
    end
  end
end

function Tree:find(k)
  return self:findAt(self.root, k)
end

function Tree:findAt(nd, k)
  if nd == nil then
    return 0
  elseif k == nd.key then
    return nd.count
  elseif k < nd.key then
    return self:findAt(nd.left, k)
  end
  return self:findAt(nd.right, k)
end

function Tree:total()
  self.rank = 0
  return self:walk(self.root)
end

function Tree:walk(nd)
  local t = 0
  if nd ~= nil then
    t = self:walk(nd.left)
    self.rank = self.rank + 1
    t = (t + self.rank * (nd.key % 1000) + nd.count) % 1000003
    t = (t + self:walk(nd.right)) % 1000003
  end
  return t
end

local seed, h = 9, 0
for r = 1, 36 do
  local t = Tree.new()
  local calls = 2000 + r * 100
  for _ = 1, calls do
    seed = (seed * 1103 + 12345) % 65536
    t:insert(7000000 + (seed % 1500) * 37)
  end
  local found = 0
  for _ = 1, calls do
    seed = (seed * 1103 + 12345) % 65536
    found = found + t:find(7000000 + (seed % 2000) * 37)
  end
  h = (h * 31 + t:total() + t.size * 7 + found) % 1000003
end
print(h)
