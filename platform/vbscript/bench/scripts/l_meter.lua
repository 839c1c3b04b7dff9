-- An audio level meter on a line: blocks of samples made by a tone oscillator recursion plus noise, passed through a biquad low-pass filter, scaled by an automatic gain control that follows the block's RMS level in dB towards a target with attack and decay constants, and metered as RMS and peak in dB (Sqr, Log, ^), with clipped samples counted.
local BLOCK_SIZE = 160
local TARGET = -18
local ATTACK = 0.5
local DECAY = 0.05

local buf = {}
local b0, b1, b2, a1, a2
local x1, x2, o1, o2 = 0, 0, 0, 0
local gain, clipped, seed = 1, 0, 9

local function lowPassSetup(cutoff, rate)
  local w = 2 * 3.14159265358979 * cutoff / rate
  local cw = math.cos(w)
  local alpha = math.sin(w) / (2 * 0.7071)
  local a0 = 1 + alpha
  b0 = (1 - cw) / 2 / a0
  b1 = (1 - cw) / a0
  b2 = b0
  a1 = -2 * cw / a0
  a2 = (1 - alpha) / a0
end

local function makeBlock(amp, freq, rate)
  local c2 = 2 * math.cos(2 * 3.14159265358979 * freq / rate)
  local y1 = math.sin(2 * 3.14159265358979 * freq / rate)
  local y2 = 0
  for k = 0, BLOCK_SIZE - 1 do
    seed = (seed * 1103 + 12345) % 65536
    local noise = (seed / 65536 - 0.5) * 400
    buf[k] = amp * y1 + noise
    local y0 = c2 * y1 - y2
    y2 = y1
    y1 = y0
  end
end

local function filterBlock()
  for k = 0, BLOCK_SIZE - 1 do
    local s = buf[k]
    local o = b0 * s + b1 * x1 + b2 * x2 - a1 * o1 - a2 * o2
    x2 = x1
    x1 = s
    o2 = o1
    o1 = o
    buf[k] = o
  end
end

local function toDb(level)
  if level < 1 then level = 1 end
  return 20 * math.log(level / 32768) / math.log(10)
end

local function meterBlock()
  local sum, peak = 0, 0
  for k = 0, BLOCK_SIZE - 1 do
    local v = buf[k] * gain
    if v > 32767 then
      v = 32767
      clipped = clipped + 1
    elseif v < -32768 then
      v = -32768
      clipped = clipped + 1
    end
    sum = sum + v * v
    if math.abs(v) > peak then peak = math.abs(v) end
  end
  return toDb(math.sqrt(sum / BLOCK_SIZE)), toDb(peak)
end

local function adjustGain(levelDb)
  local err = TARGET - levelDb
  local wanted = 10 ^ (err / 20)
  if err < 0 then
    gain = gain * (1 + ATTACK * (wanted - 1))
  else
    gain = gain * (1 + DECAY * (wanted - 1))
  end
  if gain < 0.05 then gain = 0.05 end
  if gain > 20 then gain = 20 end
end

lowPassSetup(3400, 8000)
local h, loud = 0, 0
for blk = 1, 6000 do
  local amp = ((blk * 37) % 23) * 1500
  if blk % 11 == 0 then amp = 0 end
  local freq = 300 + (blk * 53) % 3000
  makeBlock(amp, freq, 8000)
  filterBlock()
  local rms, peakDb = meterBlock()
  adjustGain(rms)
  if peakDb > -6 then loud = loud + 1 end
  h = (h * 31 + math.floor(rms * 10 + 2000) + math.floor(peakDb * 10 + 2000) * 3 + math.floor(gain * 1000)) % 1000003
end
print(clipped .. " " .. loud .. " " .. h)
