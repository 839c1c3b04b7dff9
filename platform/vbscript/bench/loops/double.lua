local x, i = 0.0, 0
while i < 5000000 do x = x + (i * 0.5) / (i + 1.5); i = i + 1 end
print(math.floor(x))
