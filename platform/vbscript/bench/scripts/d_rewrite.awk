# Dial records rewritten: each "name|number|prompt" line is split, the number stripped of punctuation, its country code and extension cut off, check-lettered and masked, the prompt's words recased, and the record joined again.
function trim(str) { sub(/^ +/, "", str); sub(/ +$/, "", str); return str }
BEGIN {
  names[0] = "  Alice Smith"; names[1] = "bob JONES "; names[2] = " Carol de Vries"
  names[3] = "DAVE O'Neil  "; names[4] = "carol de vries"
  prompts[0] = "press ONE for sales"; prompts[1] = " Press two For support "
  prompts[2] = "say the NAME of the person "; prompts[3] = "enter your PIN then hash"
  for (c = 32; c < 127; c++) ord[sprintf("%c", c)] = c
  s = 7; h = 0
  for (i = 1; i <= 25000; i++) {
    s = (s * 1103 + 12345) % 65536
    t = s % 3
    if (t == 0) raw = "+44 (" (s % 90 + 10) ") " s "-" (s % 977)
    else if (t == 1) raw = "0049 " s " " (s % 977)
    else raw = "(0" (s % 90 + 10) ") " s "-" (s % 97)
    if (s % 5 == 0) raw = raw " x" (s % 300)
    rec = names[i % 5] "|" raw "|" prompts[s % 4]
    split(rec, f, "|")
    nm = trim(f[1])
    num = trim(f[2])
    gsub(/[-() ]/, "", num)
    if (match(num, /x[0-9]*$/)) {
      ext = substr(num, RSTART + 1)
      num = substr(num, 1, RSTART - 1)
    } else ext = ""
    if (substr(num, 1, 1) == "+") num = "00" substr(num, 2)
    if (substr(num, 1, 2) == "00") {
      cc = substr(num, 3, 2)
      num = "0" substr(num, 5)
    } else cc = "44"
    sum = 0
    n = length(num)
    for (j = 1; j <= n; j++) sum += (ord[substr(num, j, 1)] - 48) * (j % 3 + 1)
    chk = sprintf("%c", 65 + sum % 26)
    nw = split(trim(prompts[s % 4]), words, " ")
    line = ""
    for (j = 1; j <= nw; j++) {
      w = words[j]
      if (tolower(w) == "pin") w = toupper(w)
      else w = toupper(substr(w, 1, 1)) tolower(substr(w, 2))
      line = line (j > 1 ? " " : "") w
    }
    outl = toupper(substr(nm, 1, 1)) tolower(substr(nm, 2)) ";" cc ";" substr(num, 1, 4) "***" substr(num, length(num) - 1) chk ";" ext ";" line
    lnm = tolower(nm)
    cmp = lnm < names[4] ? -1 : (lnm > names[4] ? 1 : 0)
    h = (h * 31 + length(outl) + ord[substr(outl, length(outl), 1)] + index(outl, "For") + cmp + 1) % 1000003
  }
  print h
}
