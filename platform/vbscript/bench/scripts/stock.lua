-- An inventory model: items with quantities and prices behind properties, a
-- store whose orders, restocking and valuation call the items' methods.
local Item = {}
Item.__index = Item
function Item.new() return setmetatable({ code = 0, qty = 0, price = 0, shipped = 0 }, Item) end
function Item:init(code, qty, price)
  self.code = code; self.qty = qty; self.price = price; self.shipped = 0
end
function Item:getCode() return self.code end
function Item:getQty() return self.qty end
function Item:setQty(v) self.qty = v end
function Item:getPrice() return self.price end
function Item:setPrice(v)
  if v < 1 then v = 1 end
  self.price = v
end
function Item:getShipped() return self.shipped end
function Item:canShip(n) return n <= self.qty end
function Item:ship(n)
  if self:canShip(n) then
    self:setQty(self:getQty() - n)
    self.shipped = self.shipped + n
    return n * self:getPrice()
  else
    return 0
  end
end
function Item:value() return self:getQty() * self:getPrice() end

local Store = {}
Store.__index = Store
function Store.new() return setmetatable({ items = {}, count = 0, sales = 0, missed = 0 }, Store) end
function Store:init(n)
  self.items = {}
  self.count = n
  for i = 0, n - 1 do
    local it = Item.new()
    it:init(i, 50 + i % 7, 100 + (i * 37) % 900)
    self.items[i] = it
  end
  self.sales = 0; self.missed = 0
end
function Store:getSales() return self.sales end
function Store:getMissed() return self.missed end
function Store:order(code, n)
  local got = self.items[code]:ship(n)
  if got == 0 then
    self.missed = self.missed + 1
    self:restock(code, n * 3)
  else
    self.sales = (self.sales + got) % 1000003
  end
end
function Store:restock(code, n)
  local it = self.items[code]
  it:setQty(it:getQty() + n)
  it:setPrice(it:getPrice() + 1)
end
function Store:discount(pct)
  for i = 0, self.count - 1 do
    local items = self.items
    items[i]:setPrice(items[i]:getPrice() - items[i]:getPrice() * pct // 100)
  end
end
function Store:totalValue()
  local t = 0
  for i = 0, self.count - 1 do
    t = t + self.items[i]:value()
  end
  return t
end

local shop = Store.new()
shop:init(40)
local seed, check = 7, 0
for k = 1, 240000 do
  seed = (seed * 75 + 74) % 65537
  shop:order(seed % 40, 1 + seed % 9)
  if k % 2000 == 0 then
    shop:discount(5)
    check = (check + shop:totalValue()) % 1000003
  end
end
print(shop:getSales() .. " " .. shop:getMissed() .. " " .. check)
