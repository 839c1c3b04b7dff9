-- Words counted: each line split afresh, a word added the first time it
-- is met and counted up after, then counted again, the counts summed at the end.
local lines = {
  [0] = "the quick brown fox jumps over the lazy dog",
  "a cat sat on the mat and the dog sat on the cat",
  "the old oak tree by the river grew old",
  "one fox two fox red fox blue fox" }
local function split(s)
  local t = {}
  for w in string.gmatch(s, "[^ ]+") do t[#t + 1] = w end
  return t
end
local d, count = {}, 0
for i = 1, 40000 do
  local words = split(lines[i % 4])
  for j = 1, #words do
    local w = words[j]
    if d[w] == nil then
      d[w] = 1; count = count + 1
    else
      d[w] = d[w] + 1
    end
  end
end
for i = 1, 40000 do
  local words = split(lines[i % 4])
  for _, w in ipairs(words) do d[w] = d[w] + 1 end
end
local total = 0
for k, v in pairs(d) do total = total + d[k] end
print(count .. " " .. total .. " " .. d["the"] .. " " .. d["fox"])
