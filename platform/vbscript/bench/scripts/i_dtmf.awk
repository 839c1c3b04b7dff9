# A DTMF detector: each keyed digit is synthesized as a block of samples of its two tones with Sin (with line noise and some blocks silent or single-tone), the powers at the eight DTMF frequencies are found by the Goertzel recursion with coefficients from Cos, and the key is decided per block from the strongest row and column, their twist and their lead over the rest.
function synthesize(row_f, col_f, amp_r, amp_c,    i, wr, wc) {
  wr = 2 * PI * row_f / RATE
  wc = 2 * PI * col_f / RATE
  for (i = 0; i < N; i++) {
    seed = (seed * 1103 + 12345) % 65536
    x[i] = amp_r * sin(wr * i) + amp_c * sin(wc * i) + ((seed % 200) - 100) / 800
  }
}

function goertzel(    f, i, c, s0, s1, s2) {
  for (f = 0; f < 8; f++) {
    c = coeff[f]
    s1 = 0; s2 = 0
    for (i = 0; i < N; i++) {
      s0 = x[i] + c * s1 - s2
      s2 = s1
      s1 = s0
    }
    power[f] = s1 * s1 + s2 * s2 - c * s1 * s2
  }
}

function strongest(first,    f, best) {
  best = first
  for (f = first + 1; f <= first + 3; f++)
    if (power[f] > power[best]) best = f
  return best
}

function decide(    r, c, f, pr, pc, ok) {
  goertzel()
  r = strongest(0)
  c = strongest(4)
  pr = power[r]; pc = power[c]
  ok = pr > 400 && pc > 400 && pr < pc * 4 && pc < pr * 6
  for (f = 0; f < 8; f++)
    if (f != r && f != c)
      if (power[f] * 8 > pr || power[f] * 8 > pc) ok = 0
  return ok ? r * 4 + (c - 4) : -1
}

BEGIN {
  RATE = 8000; N = 205; PI = 3.14159265358979
  split("697 770 852 941 1209 1336 1477 1633", fl, " ")
  for (k = 0; k < 8; k++) freqs[k] = fl[k + 1]
  keys = "123A456B789C*0#D"
  for (k = 33; k < 127; k++) ord[sprintf("%c", k)] = k
  for (k = 0; k < 8; k++) coeff[k] = 2 * cos(2 * PI * freqs[k] / RATE)
  seed = 5; good = 0; wrong = 0; silent = 0; h = 0
  for (blk = 1; blk <= 3000; blk++) {
    seed = (seed * 1103 + 12345) % 65536
    want = seed % 16
    kind = int(seed / 16) % 10
    amp_r = 0.5 + (seed % 7) / 20
    amp_c = 0.6 + (seed % 5) / 20
    if (kind == 0) { amp_r = 0; amp_c = 0 }
    if (kind == 1) amp_c = 0
    row = int(want / 4); col = 4 + want % 4
    synthesize(freqs[row], freqs[col], amp_r, amp_c)
    got = decide()
    if (got < 0) silent++
    else if (got == want) good++
    else wrong++
    if (got >= 0) h = (h * 31 + ord[substr(keys, got + 1, 1)]) % 1000003
    h = (h * 7 + int(power[row]) + int(power[col])) % 1000003
  }
  printf "%d %d %d %d\n", good, wrong, silent, h
}
