# SMS text codec: messages built from words are percent-encoded and decoded back with Asc/Chr/Hex/Mid, cut into 160-character segments at word breaks with Left/Mid/InStrRev, and a record of each is joined and split with Join/Split.
function encode(text,    i, c, a, out) {
  out = ""
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    a = ord[c]
    if ((a >= 48 && a <= 57) || (a >= 65 && a <= 90) || (a >= 97 && a <= 122) || c == "-" || c == "." || c == "_")
      out = out c
    else if (c == " ")
      out = out "+"
    else
      out = out sprintf("%%%02X", a)
  }
  return out
}

function decode(text,    i, c, out, n) {
  out = ""
  i = 1
  n = length(text)
  while (i <= n) {
    c = substr(text, i, 1)
    if (c == "+")
      out = out " "
    else if (c == "%") {
      out = out sprintf("%c", (index(HEX, substr(text, i + 1, 1)) - 1) * 16 + index(HEX, substr(text, i + 2, 1)) - 1)
      i += 2
    } else
      out = out c
    i++
  }
  return out
}

function segment(text, parts,    n, rest, cut, head) {
  n = 0
  rest = text
  while (length(rest) > 160) {
    head = substr(rest, 1, 161)
    for (cut = 161; cut > 0; cut--)
      if (substr(head, cut, 1) == " ") break
    if (cut == 0) {
      parts[++n] = substr(rest, 1, 160)
      rest = substr(rest, 161)
    } else {
      parts[++n] = substr(rest, 1, cut - 1)
      rest = substr(rest, cut + 1)
    }
  }
  parts[++n] = rest
  return n
}

BEGIN {
  HEX = "0123456789ABCDEF"
  for (i = 32; i < 127; i++) ord[sprintf("%c", i)] = i
  nwords = split("your call is important to us please hold the line agent queue 50% a&b why? tel:+441613 #5 [menu] caf=1 ok", words, " ")
  seed = 7; h = 0; nseg = 0; bad = 0; enc_total = 0
  for (m = 1; m <= 1200; m++) {
    seed = (seed * 1103 + 12345) % 65536
    nw = 10 + int(seed / 16) % 50
    msg = ""
    for (j = 1; j <= nw; j++) {
      seed = (seed * 1103 + 12345) % 65536
      w = words[int(seed / 16) % 20 + 1]
      if (j == 1) { first = w; msg = w } else msg = msg " " w
    }
    enc = encode(msg)
    dec = decode(enc)
    if (dec != msg) bad++
    split("", segs)
    ns = segment(msg, segs)
    nseg += ns
    for (k = 1; k <= ns; k++) {
      s = segs[k]
      h = (h * 31 + length(s) + ord[substr(s, length(s), 1)]) % 1000003
    }
    rec = "44" (7700000 + m) "|" ns "|" length(enc) "|" first
    split(rec, fields, "|")
    h = (h * 31 + fields[3] + length(fields[4]) * fields[2] + substr(fields[1], length(fields[1]) - 2)) % 1000003
    enc_total += length(enc)
  }
  print h " " nseg " " enc_total " " bad
}
