/*
 * Moves the calling thread into the SCHED_RR class, tells whether a thread runs in a real-time
 * class, and gives a mutex priority inheritance.
 */
#include "hvbase/RealTime.h"

#include <pthread.h>
#include <sched.h>

namespace hvbase {

namespace {

bool RealTimePolicy(pthread_t thread) {
    int policy = SCHED_OTHER;
    sched_param param{};
    if (pthread_getschedparam(thread, &policy, &param) != 0) return false;
    return policy == SCHED_RR || policy == SCHED_FIFO;
}

} // namespace

bool RaiseThreadToRealTime(int priority) {
    const int lowest = sched_get_priority_min(SCHED_RR), highest = sched_get_priority_max(SCHED_RR);
    sched_param param{};
    // Clamped to the range the system reports, since a priority outside it would make the call
    // below fail.
    param.sched_priority = priority < lowest ? lowest : priority > highest ? highest : priority;
    // Refused (EPERM) unless the process may: then the thread keeps its class.
    return pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
}

// Destroys the mutex and builds it anew, so call this before any thread uses it; if the protocol
// is refused, the mutex stays as it was.
void InheritPriority(std::mutex& mutex) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    if (pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT) == 0) {
        pthread_mutex_destroy(mutex.native_handle());
        pthread_mutex_init(mutex.native_handle(), &attr);
    }
    pthread_mutexattr_destroy(&attr);
}

bool RunsInRealTime(std::thread& thread) { return thread.joinable() && RealTimePolicy(thread.native_handle()); }

bool RunsInRealTime() { return RealTimePolicy(pthread_self()); }

} // namespace hvbase
