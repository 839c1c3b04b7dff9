local function sorted_ends(n)
    local a = {}
    local x = 7
    for i = 0, n - 1 do x = (x * 1103 + 12345) % 65536; a[i] = x end
    for i = 0, n - 2 do
        for j = 0, n - 2 - i do
            if a[j] > a[j + 1] then local t = a[j]; a[j] = a[j + 1]; a[j + 1] = t end
        end
    end
    local bad = 0
    for i = 1, n - 1 do if a[i - 1] > a[i] then bad = bad + 1 end end
    return a[0] + a[n - 1] + bad * 1000000
end
print(sorted_ends(3000))
