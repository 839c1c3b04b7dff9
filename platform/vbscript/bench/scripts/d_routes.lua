-- Call routing by longest dialled prefix: a dictionary of prefix routes is tried from the longest prefix down, calls and minutes are counted per route in dictionaries keyed by the route's name, routes are withdrawn and restored, and the totals are walked through the keys and values.
local routes, calls, mins = {}, {}, {}
local nroutes, ncalls = 0, 0
for i = 1, 600 do
  local pre = string.sub(tostring(10000 + (i * 7919) % 90000), 1, i % 4 + 2)
  if routes[pre] == nil then
    routes[pre] = "R" .. (i % 37)
    nroutes = nroutes + 1
  end
end
local s, h, held, heldRoute = 11, 0, "", nil
for i = 1, 300000 do
  s = (s * 1103 + 12345) % 65536
  local num = tostring(10000 + s) .. tostring((s * 7) % 1000)
  local route = "LOCAL"
  for k = 6, 2, -1 do
    local p = string.sub(num, 1, k)
    if routes[p] ~= nil then
      route = routes[p]
      break
    end
  end
  if calls[route] ~= nil then
    calls[route] = calls[route] + 1
    mins[route] = mins[route] + s % 600
  else
    calls[route] = 1
    mins[route] = s % 600
    ncalls = ncalls + 1
  end
  if i % 500 == 0 then
    if held ~= "" then
      routes[held] = heldRoute
      nroutes = nroutes + 1
    end
    held = string.sub(num, 1, 3)
    if routes[held] ~= nil then
      heldRoute = routes[held]
      routes[held] = nil
      nroutes = nroutes - 1
    else
      held = ""
    end
    route = "R" .. (i // 500) % 37
    if calls[route] ~= nil then
      h = (h * 31 + calls[route] + mins[route]) % 1000003
      calls[route] = nil
      mins[route] = nil
      ncalls = ncalls - 1
    end
    h = (h * 31 + ncalls + nroutes) % 1000003
  end
end
for key, n in pairs(calls) do
  h = (h + #key * n + mins[key] * string.byte(key, -1)) % 1000003
end
print(h)
