# A word-pair index: words drawn from a vocabulary, each word and each pair of
# neighbouring words counted in dictionaries, then a list of queries looked up
# and the tables walked through their keys and items.
BEGIN {
  split("ka lo mi re su ta ne po", syl, " ")
  for (i = 0; i < 60; i++) {
    vocab[i] = syl[i % 8 + 1] syl[int(i / 8) % 8 + 1] syl[(i * 3) % 7 + 1]
  }
  seed = 11; prev = ""; nwords = 0; npairs = 0
  for (i = 1; i <= 400000; i++) {
    seed = (seed * 109 + 89) % 32749
    w = vocab[seed % 60]
    if (w in words) {
      words[w] = words[w] + 1
    } else {
      words[w] = 1; nwords++
    }
    if (prev != "") {
      key = prev " " w
      if (key in pairs) {
        pairs[key] = pairs[key] + 1
      } else {
        pairs[key] = 1; npairs++
      }
    }
    prev = w
  }
  hits = 0; check = 0
  for (i = 0; i < 200000; i++) {
    a = vocab[i % 60]; b = vocab[(i * 7) % 60]
    key = a " " b
    if (key in pairs) {
      hits = hits + 1
      check = (check + pairs[key] * words[a]) % 1000003
    }
  }
  for (key in pairs) check = (check + length(key) * pairs[key]) % 1000003
  for (key in words) check = (check + words[key] * length(key)) % 1000003
  print nwords " " npairs " " hits " " check
}
