local s, t = "", 0
for i = 1, 10000000 do s = s .. "ab"; if #s >= 1000 then t = t + #s; s = "" end end
print(t + #s)
