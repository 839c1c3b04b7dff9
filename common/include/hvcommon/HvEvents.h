#pragma once
// Yielding to the event loop in the middle of a long piece of work.
//
// DoEvents() handles the events that are waiting (timer ticks, posted events,
// socket and window events) and returns. Any handler may therefore run inside
// the caller: a caller must expect its own state, and any table it walks, to
// have changed when DoEvents() returns, and must tolerate being entered again
// from one of those handlers while it waits.
namespace hvcommon {

// One pass of the event loop when an application object exists; else nothing.
void DoEvents();

} // namespace hvcommon
