# A banking menu as a state machine: each call's key presses drive Select Case over the state and the key, collecting a PIN and a payment amount digit by digit, with retries, cancels and invalid keys.
function run_call(keys, acct,    state, p, d, entry, tries, bad, amount, outcome) {
  state = ST_MAIN; entry = ""; tries = 0; bad = 0; amount = 0
  outcome = OUT_HANGUP
  for (p = 1; p <= length(keys); p++) {
    d = substr(keys, p, 1)
    prompts++
    if (state == ST_MAIN) {
      if (d == "1") { state = ST_PIN; entry = "" }
      else if (d == "2") prompts += 2
      else if (d == "0") { outcome = OUT_OPERATOR; break }
      else if (d == "*" || d == "#") prompts += 1
      else {
        bad++
        if (bad == 3) { outcome = OUT_INVALID; break }
      }
    } else if (state == ST_PIN) {
      if (d >= "0" && d <= "9") entry = entry d
      else if (d == "#") {
        if (entry == pins[acct % 8]) state = ST_ACCOUNT
        else {
          tries++
          if (tries == 3) { outcome = OUT_LOCKED; break }
          entry = ""
        }
      } else if (d == "*") entry = ""
    } else if (state == ST_ACCOUNT) {
      if (d == "1") prompts += int(balances[acct] / 100) % 5
      else if (d == "2") { state = ST_AMOUNT; amount = 0 }
      else if (d == "3") state = ST_MAIN
      else if (d == "9") { outcome = OUT_GOODBYE; break }
      else {
        bad++
        if (bad == 3) { outcome = OUT_INVALID; break }
      }
    } else if (state == ST_AMOUNT) {
      if (d == "#") state = ST_CONFIRM
      else if (d == "*") state = ST_ACCOUNT
      else if (amount < 100000) amount = amount * 10 + d
    } else if (state == ST_CONFIRM) {
      if (d == "1") {
        if (amount <= balances[acct]) {
          balances[acct] -= amount
          paid += amount
        }
        state = ST_ACCOUNT
      } else if (d == "2" || d == "*") state = ST_ACCOUNT
    }
  }
  return outcome
}

BEGIN {
  ST_MAIN = 0; ST_PIN = 1; ST_ACCOUNT = 2; ST_AMOUNT = 3; ST_CONFIRM = 4
  OUT_HANGUP = 0; OUT_OPERATOR = 1; OUT_LOCKED = 2; OUT_GOODBYE = 3; OUT_INVALID = 4
  np = split("1 1234# 4321# 2 1 250# 1 * 9 0 7 # 3 2 75# 1# 8 2 5511# 1 3 12*", pieces, " ")
  split("1234 4321 5511 0000 1234 4321 9999 5511", pl, " ")
  for (i = 0; i < 8; i++) pins[i] = pl[i + 1]
  for (i = 0; i <= 99; i++) balances[i] = 5000 + i * 10
  for (i = 0; i < 5; i++) outcomes[i] = 0
  seed = 5; check = 0; paid = 0; prompts = 0
  for (i = 1; i <= 100000; i++) {
    keys = ""
    n = 4 + i % 9
    for (j = 1; j <= n; j++) {
      seed = (seed * 37 + 11) % 10007
      keys = keys pieces[seed % 22 + 1]
    }
    acct = seed % 100
    r = run_call(keys, acct)
    outcomes[r]++
    check = (check * 5 + r * 7 + length(keys)) % 1000003
  }
  print outcomes[0] " " outcomes[1] " " outcomes[2] " " outcomes[3] " " outcomes[4] " " paid " " prompts " " check
}
