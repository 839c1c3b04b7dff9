# Prompt texts for amounts: numbers 0..999999 spoken as words ("one hundred twenty three thousand ...") from arrays of words, shown padded with Space, and prompt templates filled field by field, each "{name}" found with InStr and put in with Replace.
function trim(s) {
  sub(/^ +/, "", s)
  sub(/ +$/, "", s)
  return s
}

function below_thousand(n,    s, r) {
  s = ""
  r = n % 100
  if (n >= 100) s = ones[int(n / 100)] " hundred"
  if (r >= 20) {
    s = s " " tens[int(r / 10)]
    if (r % 10 > 0) s = s " " ones[r % 10]
  } else if (r > 0) {
    s = s " " ones[r]
  }
  return trim(s)
}

function speak(n,    s) {
  if (n == 0) return "zero"
  s = ""
  if (n >= 1000) s = below_thousand(int(n / 1000)) " thousand"
  if (n % 1000 > 0) s = s " " below_thousand(n % 1000)
  return trim(s)
}

function field_value(key,    i) {
  for (i = 0; i < nfields; i++)
    if (field_names[i] == key) return field_values[i]
  return ""
}

function replace(s, old, new,    out, p) {
  out = ""
  while ((p = index(s, old)) > 0) {
    out = out substr(s, 1, p - 1) new
    s = substr(s, p + length(old))
  }
  return out s
}

function fill(tpl,    s, p, q, key) {
  s = tpl
  p = index(s, "{")
  while (p > 0) {
    q = index(substr(s, p), "}") + p - 1
    key = substr(s, p + 1, q - p - 1)
    s = replace(s, "{" key "}", field_value(key))
    p = index(s, "{")
  }
  return s
}

function capital(s) {
  return toupper(substr(s, 1, 1)) substr(s, 2)
}

function spaces(n,    s) {
  s = ""
  while (n-- > 0) s = s " "
  return s
}

BEGIN {
  n = split("zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen", w, " ")
  for (i = 1; i <= n; i++) ones[i - 1] = w[i]
  n = split("twenty thirty forty fifty sixty seventy eighty ninety", w, " ")
  tens[0] = tens[1] = ""
  for (i = 1; i <= n; i++) tens[i + 1] = w[i]
  nfields = split("name amount calls queue", w, " ")
  for (i = 1; i <= nfields; i++) field_names[i - 1] = w[i]
  templates[0] = "Hello {name}, your balance is {amount} pounds."
  templates[1] = "{name}, you have {calls} new messages. Press one to hear them."
  templates[2] = "There are {calls} callers ahead of you in the {queue} queue, {name}."
  templates[3] = "You owe {amount} pounds. To pay {amount} pounds now, press two."
  n = split("Alice Bob Carol Dev Erin Farid Grace", w, " ")
  for (i = 1; i <= n; i++) names[i - 1] = w[i]
  h = 0
  seed = 7
  for (i = 1; i <= 20000; i++) {
    seed = (seed * 1103 + 12345) % 65536
    n = (seed * 15 + i) % 1000000
    if (i % 5 == 0) n = n % 1000
    words = speak(n)
    line = spaces(12 - length(n "")) n "  " capital(words)
    field_values[0] = names[i % 7]
    field_values[1] = words
    field_values[2] = speak(i % 40)
    field_values[3] = trim(substr("sales   billing support ", (i % 3) * 8 + 1, 8))
    text = fill(templates[i % 4])
    blanks = gsub(/ /, " ", text)
    h = (h * 31 + length(line) + length(text) * 7 + index(text, "thousand") + blanks) % 1000003
  }
  print h
}
