-- Word frequencies of the menu prompts' texts: each prompt is put together from phrases, a caller's reference and balance, its punctuation removed and its words lower-cased as keys, counted in a table with the prompt each word was first heard in, and the commonest word and a hash over all keys found by walking the keys.
local openers = { "Welcome to", "Thank you for calling", "You have reached", "Hello and welcome to" }
local companies = { "City Gas", "Northern Water", "Acme Telecom", "The Council", "Harbour Bank" }
local topics = { "billing", "a New Account", "Technical Support", "payments", "our Opening Hours", "moving home", "a meter reading" }
local numbers = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" }
local closers = { "Please listen carefully, as our options have changed.", "To hear these options again, press star.",
  "Calls may be recorded for training!", "Otherwise, please hold.", "Did you know you can pay online?" }

local function promptText(s)
  return openers[s % 4 + 1] .. " " .. companies[(s // 4) % 5 + 1] .. ". Your reference is REF" .. (s % 700) ..
    ", and your balance is " .. (s % 90) .. " pounds. For " .. topics[s % 7 + 1] .. ", press " .. numbers[s % 10 + 1] ..
    ". For " .. topics[(s // 7) % 7 + 1] .. ", press " .. numbers[(s // 3) % 10 + 1] .. ". " .. closers[(s // 5) % 5 + 1]
end

local function wordsOf(text)
  local t = string.lower(text):gsub("[,.!?]", "")
  local words = {}
  for w in t:gmatch("%S+") do words[#words + 1] = w end
  return words
end

local freq, firstSeen, nkeys = {}, {}, 0
local s, total = 17, 0
for i = 1, 20000 do
  s = (s * 1103 + 12345) % 65536
  local words = wordsOf(promptText(s))
  for _, w in ipairs(words) do
    local f = freq[w]
    if f then
      freq[w] = f + 1
    else
      freq[w] = 1
      firstSeen[w] = i
      nkeys = nkeys + 1
    end
  end
  total = total + #words
end
local best, bestN, h = "", 0, 0
for k, f in pairs(freq) do
  if f > bestN or (f == bestN and k < best) then
    best = k; bestN = f
  end
  h = (h + f * #k + firstSeen[k] * string.byte(k)) % 1000003
end
h = (h * 31 + nkeys) % 1000003
h = (h * 31 + total) % 1000003
h = (h * 31 + bestN * #best) % 1000003
print(h .. " " .. best)
