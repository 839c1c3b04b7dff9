-- A banking menu as a state machine: each call's key presses drive Select Case over the state and the key, collecting a PIN and a payment amount digit by digit, with retries, cancels and invalid keys.
local ST_MAIN, ST_PIN, ST_ACCOUNT, ST_AMOUNT, ST_CONFIRM = 0, 1, 2, 3, 4
local OUT_HANGUP, OUT_OPERATOR, OUT_LOCKED, OUT_GOODBYE, OUT_INVALID = 0, 1, 2, 3, 4
local pins, balances, outcomes = {}, {}, { [0] = 0, 0, 0, 0, 0 }
local paid, prompts = 0, 0

local function runCall(keys, acct)
  local state, entry, tries, bad, amount = ST_MAIN, "", 0, 0, 0
  local outcome = OUT_HANGUP
  for p = 1, #keys do
    local d = string.sub(keys, p, p)
    prompts = prompts + 1
    if state == ST_MAIN then
      if d == "1" then state = ST_PIN; entry = ""
      elseif d == "2" then prompts = prompts + 2
      elseif d == "0" then outcome = OUT_OPERATOR; break
      elseif d == "*" or d == "#" then prompts = prompts + 1
      else
        bad = bad + 1
        if bad == 3 then outcome = OUT_INVALID; break end
      end
    elseif state == ST_PIN then
      if d >= "0" and d <= "9" then
        entry = entry .. d
      elseif d == "#" then
        if entry == pins[acct % 8] then
          state = ST_ACCOUNT
        else
          tries = tries + 1
          if tries == 3 then outcome = OUT_LOCKED; break end
          entry = ""
        end
      elseif d == "*" then entry = ""
      end
    elseif state == ST_ACCOUNT then
      if d == "1" then prompts = prompts + (balances[acct] // 100) % 5
      elseif d == "2" then state = ST_AMOUNT; amount = 0
      elseif d == "3" then state = ST_MAIN
      elseif d == "9" then outcome = OUT_GOODBYE; break
      else
        bad = bad + 1
        if bad == 3 then outcome = OUT_INVALID; break end
      end
    elseif state == ST_AMOUNT then
      if d == "#" then state = ST_CONFIRM
      elseif d == "*" then state = ST_ACCOUNT
      else
        if amount < 100000 then amount = amount * 10 + tonumber(d) end
      end
    elseif state == ST_CONFIRM then
      if d == "1" then
        if amount <= balances[acct] then
          balances[acct] = balances[acct] - amount
          paid = paid + amount
        end
        state = ST_ACCOUNT
      elseif d == "2" or d == "*" then state = ST_ACCOUNT
      end
    end
  end
  return outcome
end

local pieces, np = {}, 0
for w in string.gmatch("1 1234# 4321# 2 1 250# 1 * 9 0 7 # 3 2 75# 1# 8 2 5511# 1 3 12*", "%S+") do
  pieces[np] = w
  np = np + 1
end
pins[0] = "1234"; pins[1] = "4321"; pins[2] = "5511"; pins[3] = "0000"
pins[4] = "1234"; pins[5] = "4321"; pins[6] = "9999"; pins[7] = "5511"
for i = 0, 99 do
  balances[i] = 5000 + i * 10
end
local seed, check = 5, 0
for i = 1, 100000 do
  local keys = ""
  local n = 4 + i % 9
  for j = 1, n do
    seed = (seed * 37 + 11) % 10007
    keys = keys .. pieces[seed % 22]
  end
  local acct = seed % 100
  local r = runCall(keys, acct)
  outcomes[r] = outcomes[r] + 1
  check = (check * 5 + r * 7 + #keys) % 1000003
end
print(outcomes[0] .. " " .. outcomes[1] .. " " .. outcomes[2] .. " " .. outcomes[3] .. " " .. outcomes[4] .. " " .. paid .. " " .. prompts .. " " .. check)
