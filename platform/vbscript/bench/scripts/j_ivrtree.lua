-- IVR menu tree of MenuNode objects (prompt, key, children held in an array property, action), walked by generated caller key presses: each step finds the child for the key, counts the visit with a method, runs a leaf's action, goes back to the top on * and replays the prompt on a bad key.
local MenuNode = {}
MenuNode.__index = MenuNode

local nodes = {}

local function newNode(prompt, key, action)
  local n = setmetatable({ prompt = prompt, key = key, children = {}, action = action, visits = 0 }, MenuNode)
  nodes[#nodes + 1] = n
  return n
end

function MenuNode:addChild(node)
  self.children[#self.children + 1] = node
end

function MenuNode:findChild(k)
  for _, child in ipairs(self.children) do
    if child.key == k then return child end
  end
  return nil
end

function MenuNode:visit()
  self.visits = self.visits + 1
end

local root = newNode("Welcome, please choose a service", "", "")
for a = 1, 9 do
  local m1 = newNode("Service " .. a .. " menu", tostring(a), "")
  root:addChild(m1)
  for b = 1, 4 do
    local m2 = newNode("Service " .. a .. " option " .. b, tostring(b), "")
    m1:addChild(m2)
    for c = 1, 3 do
      local act
      if c == 3 then act = "transfer:operator" else act = "queue:" .. (a * 100 + b * 10 + c) end
      m2:addChild(newNode("Connecting you now", tostring(c), act))
    end
  end
end

local keys = "0123456789*#"
local seed, h, bad, queued, transfers, hangups = 21, 0, 0, 0, 0, 0
for cl = 1, 80000 do
  local node = root
  root:visit()
  for steps = 1, 12 do
    seed = (seed * 1103 + 12345) % 65536
    local p = (seed // 32) % 12 + 1
    local k = keys:sub(p, p)
    if k == "#" then
      hangups = hangups + 1
      break
    elseif k == "*" then
      node = root
      root:visit()
    else
      local nxt = node:findChild(k)
      if nxt == nil then
        bad = bad + 1
        h = (h * 31 + #node.prompt) % 1000003
      else
        node = nxt
        node:visit()
        if node.action ~= "" then
          if node.action:sub(1, 6) == "queue:" then
            queued = queued + 1
            h = (h * 31 + tonumber(node.action:sub(7))) % 1000003
          else
            transfers = transfers + 1
          end
          break
        end
      end
    end
  end
end
for _, n in ipairs(nodes) do
  h = (h * 31 + n.visits) % 1000003
end
print(h .. " " .. bad .. " " .. queued .. " " .. transfers .. " " .. hangups)
