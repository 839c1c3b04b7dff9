# A call flow driven by events: each event (ring, answer, digit, silence, tick, agent, busy, hangup) is dispatched on the call's state to one function per state, which moves the state and counts prompts, retries, transfers, abandoned calls and talk time.
function retry() {
  retries++
  prompts++
  if (retries % 3 == 0) { state = S_QUEUE; waited = 0 }
}
function abandon() {
  abandoned++
  h = (h * 7 + state) % 1000003
  state = S_IDLE
}
function on_idle(ev, arg) {
  if (ev == "ring") { state = S_GREET; prompts++ }
}
function on_greet(ev, arg) {
  if (ev == "answer") { state = S_MENU; prompts++ }
  else if (ev == "hangup") abandon()
}
function on_menu(ev, arg) {
  if (ev == "digit") {
    if (arg == 1) { state = S_COLLECT; digits = ""; prompts++ }
    else if (arg == 2) { state = S_QUEUE; waited = 0 }
    else if (arg == 9) prompts++
    else retry()
  } else if (ev == "silence") retry()
  else if (ev == "hangup") abandon()
}
function on_collect(ev, arg) {
  if (ev == "digit") {
    if (arg == 10) {
      if (length(digits) >= 4) {
        h = (h * 31 + (digits + 0) % 1000) % 1000003
        state = S_QUEUE; waited = 0
      } else { digits = ""; retry() }
    } else if (length(digits) == 8) { digits = ""; retry() }
    else digits = digits arg
  } else if (ev == "silence") retry()
  else if (ev == "hangup") abandon()
}
function on_queue(ev, arg) {
  if (ev == "tick") { waited++; if (waited % 4 == 0) prompts++ }
  else if (ev == "agent") { state = S_AGENT; transfers++; h = (h * 31 + waited) % 1000003 }
  else if (ev == "busy") { state = S_MENU; prompts += 2 }
  else if (ev == "hangup") abandon()
}
function on_agent(ev, arg) {
  if (ev == "tick" || ev == "digit" || ev == "silence") talk++
  else if (ev == "hangup") state = S_WRAP
}
function on_wrap(ev, arg) {
  if (ev == "tick") {
    calls++
    h = (h * 7 + talk + prompts) % 1000003
    state = S_IDLE
  }
}
function dispatch(ev, arg) {
  if (state == S_IDLE) on_idle(ev, arg)
  else if (state == S_GREET) on_greet(ev, arg)
  else if (state == S_MENU) on_menu(ev, arg)
  else if (state == S_COLLECT) on_collect(ev, arg)
  else if (state == S_QUEUE) on_queue(ev, arg)
  else if (state == S_AGENT) on_agent(ev, arg)
  else if (state == S_WRAP) on_wrap(ev, arg)
}
function next_event(r) {
  if (state == S_IDLE) return "ring"
  if (state == S_GREET) return r == 0 ? "hangup" : "answer"
  if (r <= 6) return "digit"
  if (r <= 8) return "silence"
  if (r == 14 || r == 15) return "agent"
  if (r == 16) return "busy"
  if (r == 17) return "hangup"
  return "tick"
}
BEGIN {
  S_IDLE = 0; S_GREET = 1; S_MENU = 2; S_COLLECT = 3; S_QUEUE = 4; S_AGENT = 5; S_WRAP = 6
  state = S_IDLE; digits = ""
  s = 3
  for (i = 1; i <= 2500000; i++) {
    s = (s * 1103 + 12345) % 65536
    ev = next_event(s % 20)
    dispatch(ev, int(s / 20) % 11)
  }
  print (h + prompts * 3 + retries * 5 + transfers * 7 + abandoned * 11 + talk + calls) % 1000003
}
