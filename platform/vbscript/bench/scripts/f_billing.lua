-- Call charges in Doubles: each call's seconds are charged in while loops, the first minute whole and then six-second steps in five-minute blocks at a tapering rate by band and time of day, plus a connection fee; each customer's bill gets a discount above a spend and tax, rounded to pence half to even, checked against an estimate, and hashed through floor and truncation.
local TAX = 0.2
local FEE = 0.065
local rates = { [0] = 0.0125, 0.0437, 0.118, 0.597 }

local function roundHalfEven(x)
  local lower = math.floor(x)
  local diff = x - lower
  if diff > 0.5 then return lower + 1 end
  if diff < 0.5 then return lower end
  if lower % 2 == 0 then return lower else return lower + 1 end
end

local function fix(x)
  if x < 0 then return math.ceil(x) else return math.floor(x) end
end

local function pence(x)
  return roundHalfEven(x * 100) / 100
end

local function callCost(secs, band, peak)
  local rate = rates[band]
  if peak then rate = rate * 1.35 end
  local cost = FEE + rate
  local left = secs - 60
  while left > 0 do
    local chunk = left
    if chunk > 300 then chunk = 300 end
    cost = cost + rate * -math.floor(-chunk / 6) / 10
    rate = rate * 0.9
    left = left - chunk
  end
  return pence(cost)
end

local s, h, grand = 3, 0, 0.0
local cust = 0
while cust < 12000 do
  local subtotal, est, n = 0.0, 0.0, 0
  while n < 24 do
    s = (s * 1103 + 12345) % 65536
    local secs = 5 + (s * 13) % 2400
    local band = s % 4
    local peak = (s % 7) < 4
    subtotal = subtotal + callCost(secs, band, peak)
    est = est + rates[band] * secs / 60
    n = n + 1
  end
  local disc
  if subtotal > 40 then
    disc = pence(subtotal * 0.075)
  else
    disc = 0
  end
  local vat = pence((subtotal - disc) * TAX)
  local bill = subtotal - disc + vat
  local diff = math.abs(bill - est * (1 + TAX))
  grand = grand + bill
  h = (h * 31 + fix(bill * 100 + 0.5) % 1000 + math.floor(diff)) % 1000003
  cust = cust + 1
end
h = (h * 31 + roundHalfEven(grand) % 1000003) % 1000003
print(string.format("%d", h))
