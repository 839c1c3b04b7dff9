-- Call billing: each customer's month of calls priced by band and time of day in six-second steps, rounded to cents, then a tiered discount and tax on the bill.
local total, count = 0, 0
local s = 7
local month = 1
while month <= 12 do
  local cust = 1
  while cust <= 3000 do
    local bill = 0
    local calls = 0
    local ncalls = 20 + cust % 30
    while calls < ncalls do
      s = (s * 1103 + 12345) % 65536
      local dur = 5 + s % 900
      local band = (s // 16) % 4
      local hour = (s // 64) % 24
      local rate
      if band == 0 then
        rate = 0.045
      elseif band == 1 then
        rate = 0.09
      elseif band == 2 then
        rate = 0.175
      else
        rate = 0.6
      end
      if hour >= 8 and hour < 18 then rate = rate * 1.35 end
      local steps = (dur + 5) // 6
      local charge = 0.12 + rate * steps / 10
      charge = math.floor(charge * 100 + 0.5) / 100
      bill = bill + charge
      calls = calls + 1
      count = count + 1
    end
    local discount
    if bill > 100 then
      discount = (bill - 100) * 0.15 + 5
    elseif bill > 50 then
      discount = (bill - 50) * 0.1
    else
      discount = 0
    end
    local tax = math.floor((bill - discount) * 0.2 * 100 + 0.5) / 100
    total = total + bill - discount + tax
    cust = cust + 1
  end
  month = month + 1
end
print(count .. " " .. math.floor(total * 100 + 0.5))
