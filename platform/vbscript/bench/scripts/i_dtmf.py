# A DTMF detector: each keyed digit is synthesized as a block of samples of its two tones with Sin (with line noise and some blocks silent or single-tone), the powers at the eight DTMF frequencies are found by the Goertzel recursion with coefficients from Cos, and the key is decided per block from the strongest row and column, their twist and their lead over the rest.
import math

RATE = 8000
N = 205
PI = 3.14159265358979
FREQS = (697, 770, 852, 941, 1209, 1336, 1477, 1633)
KEYS = "123A456B789C*0#D"
coeff = [0.0] * 8
power = [0.0] * 8
x = [0.0] * N
seed = 5


def synthesize(row_f, col_f, amp_r, amp_c):
    global seed
    wr = 2 * PI * row_f / RATE
    wc = 2 * PI * col_f / RATE
    for i in range(N):
        seed = (seed * 1103 + 12345) % 65536
        x[i] = amp_r * math.sin(wr * i) + amp_c * math.sin(wc * i) + ((seed % 200) - 100) / 800


def goertzel():
    for f in range(8):
        c = coeff[f]
        s1 = 0.0
        s2 = 0.0
        for v in x:
            s0 = v + c * s1 - s2
            s2 = s1
            s1 = s0
        power[f] = s1 * s1 + s2 * s2 - c * s1 * s2


def strongest(first):
    best = first
    for f in range(first + 1, first + 4):
        if power[f] > power[best]:
            best = f
    return best


def decide():
    goertzel()
    r = strongest(0)
    c = strongest(4)
    pr = power[r]
    pc = power[c]
    ok = pr > 400 and pc > 400 and pr < pc * 4 and pc < pr * 6
    for f in range(8):
        if f != r and f != c:
            if power[f] * 8 > pr or power[f] * 8 > pc:
                ok = False
    return r * 4 + (c - 4) if ok else -1


for k in range(8):
    coeff[k] = 2 * math.cos(2 * PI * FREQS[k] / RATE)
good = wrong = silent = h = 0
for blk in range(1, 3001):
    seed = (seed * 1103 + 12345) % 65536
    want = seed % 16
    kind = (seed // 16) % 10
    amp_r = 0.5 + (seed % 7) / 20
    amp_c = 0.6 + (seed % 5) / 20
    if kind == 0:
        amp_r = amp_c = 0
    if kind == 1:
        amp_c = 0
    row = want // 4
    col = 4 + want % 4
    synthesize(FREQS[row], FREQS[col], amp_r, amp_c)
    got = decide()
    if got < 0:
        silent += 1
    elif got == want:
        good += 1
    else:
        wrong += 1
    if got >= 0:
        h = (h * 31 + ord(KEYS[got])) % 1000003
    h = (h * 7 + int(power[row]) + int(power[col])) % 1000003
print(good, wrong, silent, h)
