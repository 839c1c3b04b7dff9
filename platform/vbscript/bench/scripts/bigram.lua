-- A word-pair index: words drawn from a vocabulary, each word and each pair of
-- neighbouring words counted in dictionaries, then a list of queries looked up
-- and the tables walked through their keys and items.
local syl = { "ka", "lo", "mi", "re", "su", "ta", "ne", "po" }
local vocab = {}
for i = 0, 59 do
  vocab[i] = syl[i % 8 + 1] .. syl[(i // 8) % 8 + 1] .. syl[(i * 3) % 7 + 1]
end

local words, pairs_, nwords, npairs = {}, {}, 0, 0
local seed, prev = 11, ""
for i = 1, 400000 do
  seed = (seed * 109 + 89) % 32749
  local w = vocab[seed % 60]
  if words[w] ~= nil then
    words[w] = words[w] + 1
  else
    words[w] = 1; nwords = nwords + 1
  end
  if prev ~= "" then
    local key = prev .. " " .. w
    if pairs_[key] ~= nil then
      pairs_[key] = pairs_[key] + 1
    else
      pairs_[key] = 1; npairs = npairs + 1
    end
  end
  prev = w
end

local hits, check = 0, 0
for i = 0, 199999 do
  local a, b = vocab[i % 60], vocab[(i * 7) % 60]
  local key = a .. " " .. b
  if pairs_[key] ~= nil then
    hits = hits + 1
    check = (check + pairs_[key] * words[a]) % 1000003
  end
end

for key, n in pairs(pairs_) do
  check = (check + #key * n) % 1000003
end
for key, n in pairs(words) do
  check = (check + words[key] * #key) % 1000003
end
print(nwords .. " " .. npairs .. " " .. hits .. " " .. check)
