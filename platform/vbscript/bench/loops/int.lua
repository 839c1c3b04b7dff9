local n = 0
for i = 1, 10000000 do n = (n + i * 3) % 1000003 end
print(n)
