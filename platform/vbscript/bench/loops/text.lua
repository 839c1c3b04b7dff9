local s = "the quick brown fox jumps over the lazy dog"
local n = 0
for i = 1, 300000 do
    local p = string.find(s, "fox", 1, true)
    local w = string.upper(string.sub(s, p, p + 2))
    local r = string.gsub(s, "lazy", "busy")
    local a = {}
    for word in string.gmatch(r, "[^ ]+") do a[#a + 1] = word end
    n = n + p + #w + #table.concat(a, "-") + #a - 1
end
print(n)
