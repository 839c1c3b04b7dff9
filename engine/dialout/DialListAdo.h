#pragma once
// The search of an outside queue (a table CallQue with the local file's
// columns, named by [HVDialer] DbConnectString_ADO): one pass per due-dial
// tick while none runs. The connection is made and each line's due-call
// query runs on a worker thread, so that a database that does not answer
// never holds up the engine; their ends come back to the engine's thread,
// where the main window's two ten-second time-outs end a pass that waits too
// long. Rows dialled from here carry the queue source "ADO", so that their
// update and delete go back to the outside queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <hvdb/Value.h>

namespace engine {

class HvEngine;
struct DialListEntry;

// -1 without a connection string or while a pass runs, else 0.
std::int32_t DoStartAnyPossibleOutDials_ADO(HvEngine& e);
// The connection's end: status 1 connected, 2 failed (with its description).
void cnCallQueADO_ConnectComplete(HvEngine& e, int status, const std::string& error);
// Checks the next line of the pass and moves on.
void CheckNextLine(HvEngine& e);
// A line's query ended: status 1 with the number of rows and the first one,
// 2 failed (with its description).
void rsCallQueADO_FetchComplete(HvEngine& e, int status, long count, const DialListEntry& first,
                                const std::string& error);
// Closing the query and the connection: a query or connection still at work
// is abandoned (its end is not taken).
void rsCallQueADO_Close(HvEngine& e);
void cnCallQueADO_Close(HvEngine& e);

// Runs one statement of the outside queue on the worker (on the pass's
// connection when one is open, else on one of its own) and hands `done` the
// driver's reason, or "" when the server took it, on the engine's thread.
// `done` is not called when the worker is left to itself (a server that
// stopped answering) or ends first.
void OutsideQueueExecute(HvEngine& e, const std::string& sql, const std::vector<hvdb::Value>& params,
                         std::function<void(const std::string& reason)> done);
// True when the worker has nothing to run or wait for.
bool OutsideQueueIdle(HvEngine& e);

// The worker that runs the outside queue's statements (one per engine). A
// task waits on the server at most [HVDialer] DbTimeout_ADO seconds (5 by
// default) to connect and for each statement; a worker whose task has
// waited past twice that is left to itself and the next task gets a new
// one; the engine's end waits for it at most that time and a second.
class OutsideQueueWorker;
struct OutsideQueueWorkerDeleter {
    void operator()(OutsideQueueWorker* w) const;
};
using OutsideQueueWorkerPtr = std::unique_ptr<OutsideQueueWorker, OutsideQueueWorkerDeleter>;

} // namespace engine
