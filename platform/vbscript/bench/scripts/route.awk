# A call-routing session model: each caller presses a string of keys through a
# menu tree read from tables, the prompts played are put together as text, and
# a transfer routes the caller's number by its longest known prefix. (awk has no
# by-reference scalars: the trunk found is left in a global.)
function key_index(ch) {
  if (ch == "*") return 10
  else if (ch == "#") return 11
  else return index("0123456789", ch) - 1
}

function route_of(number,    n, p) {
  for (n = 4; n >= 1; n--) {
    p = substr(number, 1, n)
    if (p in routes) {
      return routes[p]
    }
  }
  return 0
}

function run_call(keys_pressed, number,    menu, p, act, played) {
  menu = 0; trunk = 0
  played = prompts[0]
  for (p = 1; p <= length(keys_pressed); p++) {
    act = next_menu[menu, key_index(substr(keys_pressed, p, 1))]
    if (act < 0) {
      played = played "; " prompts[5] "; " prompts[menu]
    } else if (act >= 100) {
      played = played "; " prompts[6] " " queues[act - 100]
      trunk = route_of(number)
      break
    } else {
      menu = act
      played = played "; " prompts[menu]
    }
  }
  return played
}

BEGIN {
  prompts[0] = "Welcome, for accounts press 1, for support press 2"
  prompts[1] = "Accounts: balance 1, payments 2, statements 3"
  prompts[2] = "Support: faults 1, new line 2, other 3"
  prompts[3] = "Payments: card 1, direct debit 2"
  prompts[4] = "Faults: line 1, broadband 2, mobile 3"
  prompts[5] = "Sorry, that is not a valid choice"
  prompts[6] = "Please hold while we connect you to"
  queues[0] = "billing"; queues[1] = "engineers"; queues[2] = "sales"; queues[3] = "operator"
  for (m = 0; m <= 4; m++) {
    for (k = 0; k <= 11; k++) {
      v = (m * 7 + k * 3) % 10
      if (k == 11) next_menu[m, k] = 0
      else if (v < 5) next_menu[m, k] = v
      else if (v == 5) next_menu[m, k] = -1
      else next_menu[m, k] = 100 + v - 6
    }
  }
  routes["0"] = 1; routes["01"] = 2; routes["013"] = 3; routes["0207"] = 4
  routes["07"] = 5; routes["0800"] = 6; routes["09"] = 7
  key_chars = "0123456789*#"
  split("0113 0207 0800 07700 0161 0909 0131 0345", prefixes, " ")
  seed = 9; check = 0; transfers = 0
  for (i = 1; i <= 50000; i++) {
    presses = ""
    for (j = 1; j <= 1 + i % 6; j++) {
      seed = (seed * 57 + 13) % 4099
      presses = presses substr(key_chars, seed % 12 + 1, 1)
    }
    number = prefixes[seed % 8 + 1] (100000 + seed)
    text = run_call(presses, number)
    if (trunk > 0) transfers = transfers + 1
    check = (check * 3 + length(text) + trunk) % 1000003
  }
  print transfers " " check
}
