# An audio level meter on a line: blocks of samples made by a tone oscillator recursion plus noise, passed through a biquad low-pass filter, scaled by an automatic gain control that follows the block's RMS level in dB towards a target with attack and decay constants, and metered as RMS and peak in dB (Sqr, Log, ^), with clipped samples counted.
function low_pass_setup(cutoff, rate,    w, cw, alpha, a0) {
  w = 2 * 3.14159265358979 * cutoff / rate
  cw = cos(w)
  alpha = sin(w) / (2 * 0.7071)
  a0 = 1 + alpha
  b0 = (1 - cw) / 2 / a0
  b1 = (1 - cw) / a0
  b2 = b0
  a1 = -2 * cw / a0
  a2 = (1 - alpha) / a0
}

function make_block(amp, freq, rate,    k, c2, y0, y1, y2, noise) {
  c2 = 2 * cos(2 * 3.14159265358979 * freq / rate)
  y1 = sin(2 * 3.14159265358979 * freq / rate)
  y2 = 0
  for (k = 0; k < BLOCK_SIZE; k++) {
    seed = (seed * 1103 + 12345) % 65536
    noise = (seed / 65536 - 0.5) * 400
    buf[k] = amp * y1 + noise
    y0 = c2 * y1 - y2
    y2 = y1
    y1 = y0
  }
}

function filter_block(    k, s, o) {
  for (k = 0; k < BLOCK_SIZE; k++) {
    s = buf[k]
    o = b0 * s + b1 * x1 + b2 * x2 - a1 * o1 - a2 * o2
    x2 = x1
    x1 = s
    o2 = o1
    o1 = o
    buf[k] = o
  }
}

function to_db(level) {
  if (level < 1) level = 1
  return 20 * log(level / 32768) / log(10)
}

function abs(x) { return x < 0 ? -x : x }

function floor(x,    i) {
  i = int(x)
  return i > x ? i - 1 : i
}

function meter_block(    k, v, sum, peak) {
  sum = 0
  peak = 0
  for (k = 0; k < BLOCK_SIZE; k++) {
    v = buf[k] * gain
    if (v > 32767) {
      v = 32767
      clipped++
    } else if (v < -32768) {
      v = -32768
      clipped++
    }
    sum += v * v
    if (abs(v) > peak) peak = abs(v)
  }
  peak_db = to_db(peak)
  return to_db(sqrt(sum / BLOCK_SIZE))
}

function adjust_gain(level_db,    err, wanted) {
  err = TARGET - level_db
  wanted = 10 ^ (err / 20)
  if (err < 0) gain = gain * (1 + ATTACK * (wanted - 1))
  else gain = gain * (1 + DECAY * (wanted - 1))
  if (gain < 0.05) gain = 0.05
  if (gain > 20) gain = 20
}

BEGIN {
  BLOCK_SIZE = 160
  TARGET = -18
  ATTACK = 0.5
  DECAY = 0.05
  x1 = x2 = o1 = o2 = 0
  gain = 1; clipped = 0; seed = 9
  low_pass_setup(3400, 8000)
  h = 0; loud = 0
  for (blk = 1; blk <= 6000; blk++) {
    amp = ((blk * 37) % 23) * 1500
    if (blk % 11 == 0) amp = 0
    freq = 300 + (blk * 53) % 3000
    make_block(amp, freq, 8000)
    filter_block()
    rms = meter_block()
    adjust_gain(rms)
    if (peak_db > -6) loud++
    h = (h * 31 + floor(rms * 10 + 2000) + floor(peak_db * 10 + 2000) * 3 + floor(gain * 1000)) % 1000003
  }
  print clipped " " loud " " h
}
