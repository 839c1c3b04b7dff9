// Real-time scheduling for the few threads whose lateness a caller hears:
// the switch's media thread and the control's event thread.
#pragma once

#include <mutex>
#include <thread>

namespace hvbase {

// Puts the calling thread in the round-robin real-time class at `priority`
// (1 to 99) when the process may have it (root, the CAP_SYS_NICE capability
// or a real-time priority limit that allows it). True when the thread now
// runs in that class; false, with nothing changed and nothing said, when the
// process may not.
bool RaiseThreadToRealTime(int priority);

// Makes a mutex that was never locked priority-inheriting: while a thread of
// a higher priority waits for it, its holder runs at that priority, so that
// an ordinary thread holding it cannot keep a real-time one waiting behind
// the machine's other work. Call before any thread uses it.
void InheritPriority(std::mutex& mutex);

// True when the thread runs in a real-time class (round-robin or first-in first-out).
bool RunsInRealTime(std::thread& thread);
bool RunsInRealTime();

} // namespace hvbase
