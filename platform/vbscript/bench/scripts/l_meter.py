# An audio level meter on a line: blocks of samples made by a tone oscillator recursion plus noise, passed through a biquad low-pass filter, scaled by an automatic gain control that follows the block's RMS level in dB towards a target with attack and decay constants, and metered as RMS and peak in dB (Sqr, Log, ^), with clipped samples counted.
import math

BLOCK_SIZE = 160
TARGET = -18
ATTACK = 0.5
DECAY = 0.05


buf = [0.0] * BLOCK_SIZE
b0 = b1 = b2 = a1 = a2 = 0.0
x1 = x2 = o1 = o2 = 0.0
gain, clipped, seed = 1, 0, 9


def low_pass_setup(cutoff, rate):
    global b0, b1, b2, a1, a2
    w = 2 * 3.14159265358979 * cutoff / rate
    cw = math.cos(w)
    alpha = math.sin(w) / (2 * 0.7071)
    a0 = 1 + alpha
    b0 = (1 - cw) / 2 / a0
    b1 = (1 - cw) / a0
    b2 = b0
    a1 = -2 * cw / a0
    a2 = (1 - alpha) / a0


def make_block(amp, freq, rate):
    global seed
    c2 = 2 * math.cos(2 * 3.14159265358979 * freq / rate)
    y1 = math.sin(2 * 3.14159265358979 * freq / rate)
    y2 = 0
    for k in range(BLOCK_SIZE):
        seed = (seed * 1103 + 12345) % 65536
        noise = (seed / 65536 - 0.5) * 400
        buf[k] = amp * y1 + noise
        y0 = c2 * y1 - y2
        y2 = y1
        y1 = y0


def filter_block():
    global x1, x2, o1, o2
    for k in range(BLOCK_SIZE):
        s = buf[k]
        o = b0 * s + b1 * x1 + b2 * x2 - a1 * o1 - a2 * o2
        x2 = x1
        x1 = s
        o2 = o1
        o1 = o
        buf[k] = o


def to_db(level):
    if level < 1:
        level = 1
    return 20 * math.log(level / 32768) / math.log(10)


def meter_block():
    global clipped
    total, peak = 0, 0
    for k in range(BLOCK_SIZE):
        v = buf[k] * gain
        if v > 32767:
            v = 32767
            clipped += 1
        elif v < -32768:
            v = -32768
            clipped += 1
        total += v * v
        if abs(v) > peak:
            peak = abs(v)
    return to_db(math.sqrt(total / BLOCK_SIZE)), to_db(peak)


def adjust_gain(level_db):
    global gain
    err = TARGET - level_db
    wanted = 10 ** (err / 20)
    if err < 0:
        gain = gain * (1 + ATTACK * (wanted - 1))
    else:
        gain = gain * (1 + DECAY * (wanted - 1))
    if gain < 0.05:
        gain = 0.05
    if gain > 20:
        gain = 20


def main():
    low_pass_setup(3400, 8000)
    h, loud = 0, 0
    for blk in range(1, 6001):
        amp = ((blk * 37) % 23) * 1500
        if blk % 11 == 0:
            amp = 0
        freq = 300 + (blk * 53) % 3000
        make_block(amp, freq, 8000)
        filter_block()
        rms, peak_db = meter_block()
        adjust_gain(rms)
        if peak_db > -6:
            loud += 1
        h = (h * 31 + math.floor(rms * 10 + 2000) + math.floor(peak_db * 10 + 2000) * 3 + math.floor(gain * 1000)) % 1000003
    print(clipped, loud, h)


main()
