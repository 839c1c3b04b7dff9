# Prompt templates filled in: each {name}, {amount} and {date} field found by scanning with InStr and Mid and put in with Replace, amounts spoken as pounds and pence in words, callers' names trimmed and recased with UCase and LCase, a receipt line padded with String and Space, and every filled prompt wrapped to 40 columns at word breaks.
function trim(s) {
  sub(/^ +/, "", s)
  sub(/ +$/, "", s)
  return s
}

function rep(c, n,    s) {
  s = ""
  while (n-- > 0) s = s c
  return s
}

function words(n,    s) {
  s = ""
  if (n >= 1000) {
    s = words(int(n / 1000)) " thousand"
    n = n % 1000
    if (n == 0) return s
  }
  if (n >= 100) {
    s = s " " ones[int(n / 100)] " hundred"
    n = n % 100
    if (n > 0) s = s " and"
  }
  if (n >= 20) {
    s = s " " tens[int(n / 10)]
    if (n % 10 > 0) s = s "-" ones[n % 10]
  } else if (n > 0 || s == "") {
    s = s " " ones[n]
  }
  return trim(s)
}

function spoken_amount(pence,    pounds, p, s) {
  pounds = int(pence / 100)
  p = pence % 100
  s = words(pounds) " pound"
  if (pounds != 1) s = s "s"
  if (p > 0) s = s " and " words(p) " pence"
  return s
}

function ordinal(d,    suffix) {
  suffix = "th"
  if (d % 10 == 1 && d != 11) suffix = "st"
  if (d % 10 == 2 && d != 12) suffix = "nd"
  if (d % 10 == 3 && d != 13) suffix = "rd"
  return d suffix
}

function proper_name(raw,    t) {
  t = trim(raw)
  return toupper(substr(t, 1, 1)) tolower(substr(t, 2))
}

function replace(s, old, new,    out, p) {
  out = ""
  while ((p = index(s, old)) > 0) {
    out = out substr(s, 1, p - 1) new
    s = substr(s, p + length(old))
  }
  return out s
}

function fill(tpl, name, amount, date,    s, p, q, field, key, value, r) {
  s = tpl
  p = index(s, "{")
  while (p > 0) {
    q = index(substr(s, p), "}") + p - 1
    field = substr(s, p, q - p + 1)
    key = tolower(field)
    if (key == "{name}") value = name
    else if (key == "{amount}") value = amount
    else if (key == "{date}") value = date
    else value = ""
    s = replace(s, field, value)
    p += length(value)
    r = index(substr(s, p), "{")
    p = r > 0 ? r + p - 1 : 0
  }
  return s
}

function wrap(text, width,    s, h, cut, line, k) {
  s = text
  h = 0
  wrapped_lines = 0
  while (length(s) > width) {
    cut = 0
    for (k = width + 1; k >= 1; k--)
      if (substr(s, k, 1) == " ") { cut = k; break }
    line = substr(s, 1, cut - 1)
    s = substr(s, cut + 1)
    line = line rep(" ", width - length(line)) "|"
    h = (h * 7 + length(trim(line)) + ord[substr(line, 1, 1)]) % 1000003
    wrapped_lines++
  }
  wrapped_lines++
  return (h * 7 + length(s)) % 1000003
}

BEGIN {
  split("zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen", t, " ")
  for (k = 1; k <= 20; k++) ones[k - 1] = t[k]
  split("x x twenty thirty forty fifty sixty seventy eighty ninety", t, " ")
  for (k = 1; k <= 10; k++) tens[k - 1] = t[k]
  split("January February March April May June July August September October November December", t, " ")
  for (k = 1; k <= 12; k++) months[k - 1] = t[k]
  templates[0] = "Good morning {Name}. Your payment of {amount} was received on {date} and your account is now up to date."
  templates[1] = "{NAME}, we could not take {amount} on {date}. Please call us back or press one to pay {amount} now."
  templates[2] = "Thank you {name}. A refund of {Amount} will reach your card within five working days of {date}."
  templates[3] = "Your next bill of {amount} is due on {DATE}. To hear it again press star, {name}."
  raw_names[0] = "  aLIce "; raw_names[1] = "BOB"; raw_names[2] = " carol"; raw_names[3] = "dEv  "
  raw_names[4] = "  ERIN  "; raw_names[5] = "farid"; raw_names[6] = " Grace "; raw_names[7] = "heNRY"
  for (k = 32; k < 127; k++) ord[sprintf("%c", k)] = k
  h = 0
  seed = 11
  for (i = 1; i <= 12000; i++) {
    seed = (seed * 1103 + 12345) % 65536
    pence = (seed * 7 + i) % 250000
    if (i % 6 == 0) pence = pence % 100
    day = seed % 28 + 1
    month = int(seed / 28) % 12
    name = proper_name(raw_names[i % 8])
    amount = spoken_amount(pence)
    date = "the " ordinal(day) " of " months[month]
    text = fill(templates[i % 4], name, amount, date)
    w = wrap(text, 40)
    money = rep(" ", 10) int(pence / 100) "." substr("0" (pence % 100), length("0" (pence % 100)) - 1)
    receipt = substr(toupper(name) " " rep(".", 20), 1, 20) substr(money, length(money) - 9)
    undotted = receipt
    gsub(/\./, "", undotted)
    h = (h * 31 + w + wrapped_lines * 101 + length(text) + index(text, "pence") + length(undotted)) % 1000003
  }
  print h
}
