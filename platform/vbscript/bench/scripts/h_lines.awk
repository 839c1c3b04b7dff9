# Thirty phone lines served together: each line's state, timer, retry count and buffer of keyed digits kept in arrays, one Function per state taking the line's nxt event and handing back its nxt state, driven round-robin tick by tick with a pseudo-random event per line.
function next_event() {
  seed = (seed * 1103 + 12345) % 65536
  return int(seed / 16) % 12
}

function on_idle(ln, ev) {
  if (ev == 0) {
    line_timer[ln] = 0
    retries[ln] = 0
    digits[ln] = ""
    return RINGING
  }
  return IDLE
}

function on_ringing(ln, ev) {
  line_timer[ln]++
  if (ev == 11) {
    abandoned++
    return IDLE
  } else if (ev < 4 || line_timer[ln] >= 4) {
    answered++
    line_timer[ln] = 0
    return GREETING
  }
  return RINGING
}

function on_greeting(ln, ev) {
  line_timer[ln]++
  if (ev == 11) {
    abandoned++
    return IDLE
  } else if (line_timer[ln] >= 3) {
    line_timer[ln] = 0
    digits[ln] = ""
    return MENU
  }
  return GREETING
}

function on_menu(ln, ev,    nxt, key) {
  line_timer[ln]++
  nxt = MENU
  if (ev == 11) {
    abandoned++
    nxt = IDLE
  } else if (ev < 10) {
    key = ev ""
    line_timer[ln] = 0
    if (key == "1") {
      digits[ln] = ""
      nxt = PIN
    } else if (key == "2" || key == "3") {
      nxt = QUEUED
    } else if (key == "9") {
      nxt = GREETING
    } else {
      retries[ln]++
    }
  } else if (line_timer[ln] >= 3) {
    line_timer[ln] = 0
    retries[ln]++
  }
  if (nxt == MENU && retries[ln] >= 3) {
    refused++
    nxt = IDLE
  }
  return nxt
}

function on_pin(ln, ev,    i, sum) {
  if (ev == 11) {
    abandoned++
    return IDLE
  } else if (ev < 10) {
    digits[ln] = digits[ln] ev
    if (length(digits[ln]) == 4) {
      sum = 0
      for (i = 1; i <= 4; i++) sum += substr(digits[ln], i, 1) + 0
      if (sum % 3 != 0) {
        pins_ok++
        line_timer[ln] = 0
        return QUEUED
      }
      retries[ln]++
      digits[ln] = ""
      if (retries[ln] >= 3) {
        refused++
        return IDLE
      }
    }
  }
  return PIN
}

function on_queued(ln, ev) {
  line_timer[ln]++
  if (ev == 11 || line_timer[ln] > 40) {
    abandoned++
    return IDLE
  } else if (free_agents > 0 && ev < 6) {
    free_agents--
    line_timer[ln] = 0
    return TALKING
  }
  return QUEUED
}

function on_talking(ln, ev) {
  line_timer[ln]++
  if (ev == 11 || line_timer[ln] > 25) {
    talk_time += line_timer[ln]
    line_timer[ln] = 0
    return WRAPUP
  }
  return TALKING
}

function on_wrap_up(ln, ev) {
  line_timer[ln]++
  if (line_timer[ln] >= 2) {
    free_agents++
    return IDLE
  }
  return WRAPUP
}

BEGIN {
  LINES = 30
  IDLE = 0; RINGING = 1; GREETING = 2; MENU = 3; PIN = 4; QUEUED = 5; TALKING = 6; WRAPUP = 7
  seed = 5
  free_agents = 6
  answered = abandoned = refused = talk_time = pins_ok = 0
  for (ln = 0; ln < LINES; ln++) {
    state[ln] = IDLE
    line_timer[ln] = 0
    retries[ln] = 0
    digits[ln] = ""
  }
  for (s = 0; s < 8; s++) visits[s] = 0
  for (tick = 1; tick <= 40000; tick++) {
    for (ln = 0; ln < LINES; ln++) {
      ev = next_event()
      s = state[ln]
      visits[s]++
      if (s == IDLE) s = on_idle(ln, ev)
      else if (s == RINGING) s = on_ringing(ln, ev)
      else if (s == GREETING) s = on_greeting(ln, ev)
      else if (s == MENU) s = on_menu(ln, ev)
      else if (s == PIN) s = on_pin(ln, ev)
      else if (s == QUEUED) s = on_queued(ln, ev)
      else if (s == TALKING) s = on_talking(ln, ev)
      else if (s == WRAPUP) s = on_wrap_up(ln, ev)
      state[ln] = s
    }
  }
  h = 0
  for (s = 0; s < 8; s++) h = (h * 31 + visits[s]) % 1000003
  print h " " answered " " abandoned " " refused " " pins_ok " " talk_time " " free_agents
}
