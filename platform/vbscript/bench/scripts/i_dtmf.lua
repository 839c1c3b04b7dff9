-- A DTMF detector: each keyed digit is synthesized as a block of samples of its two tones with Sin (with line noise and some blocks silent or single-tone), the powers at the eight DTMF frequencies are found by the Goertzel recursion with coefficients from Cos, and the key is decided per block from the strongest row and column, their twist and their lead over the rest.
local RATE, N, PI = 8000, 205, 3.14159265358979
local freqs = { 697, 770, 852, 941, 1209, 1336, 1477, 1633 }
local keys = "123A456B789C*0#D"
local coeff, power, x = {}, {}, {}
local sin, cos, floor = math.sin, math.cos, math.floor
local seed = 5

local function synthesize(rowF, colF, ampR, ampC)
  local wr = 2 * PI * rowF / RATE
  local wc = 2 * PI * colF / RATE
  for i = 0, N - 1 do
    seed = (seed * 1103 + 12345) % 65536
    x[i] = ampR * sin(wr * i) + ampC * sin(wc * i) + ((seed % 200) - 100) / 800
  end
end

local function goertzel()
  for f = 1, 8 do
    local c = coeff[f]
    local s1, s2 = 0, 0
    for i = 0, N - 1 do
      local s0 = x[i] + c * s1 - s2
      s2 = s1
      s1 = s0
    end
    power[f] = s1 * s1 + s2 * s2 - c * s1 * s2
  end
end

local function strongest(first)
  local best = first
  for f = first + 1, first + 3 do
    if power[f] > power[best] then best = f end
  end
  return best
end

local function decide()
  goertzel()
  local r = strongest(1)
  local c = strongest(5)
  local pr, pc = power[r], power[c]
  local ok = pr > 400 and pc > 400 and pr < pc * 4 and pc < pr * 6
  for f = 1, 8 do
    if f ~= r and f ~= c then
      if power[f] * 8 > pr or power[f] * 8 > pc then ok = false end
    end
  end
  if ok then return (r - 1) * 4 + (c - 5) end
  return -1
end

for k = 1, 8 do
  coeff[k] = 2 * cos(2 * PI * freqs[k] / RATE)
end
local good, wrong, silent, h = 0, 0, 0, 0
for blk = 1, 3000 do
  seed = (seed * 1103 + 12345) % 65536
  local want = seed % 16
  local kind = (seed // 16) % 10
  local ampR = 0.5 + (seed % 7) / 20
  local ampC = 0.6 + (seed % 5) / 20
  if kind == 0 then ampR, ampC = 0, 0 end
  if kind == 1 then ampC = 0 end
  local row, col = want // 4 + 1, 5 + want % 4
  synthesize(freqs[row], freqs[col], ampR, ampC)
  local got = decide()
  if got < 0 then
    silent = silent + 1
  elseif got == want then
    good = good + 1
  else
    wrong = wrong + 1
  end
  if got >= 0 then h = (h * 31 + keys:byte(got + 1)) % 1000003 end
  h = (h * 7 + floor(power[row]) + floor(power[col])) % 1000003
end
print(good .. " " .. wrong .. " " .. silent .. " " .. h)
