#include "dialout/DialListAdo.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "dialout/DialListDb.h"
#include "dialout/DialListLib.h"
#include "dialout/srLibDialout.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvClock.h>
#include <vbrt/Strings.h>

#include "line/CallFlowSupport.h"
#include "line/LineContext.h"

namespace engine {

using callflow::N;

// One worker thread; its tasks run in order. A result reaches the engine's
// thread through the receiver, which lives as long as the worker. What the
// thread uses is shared with it, so that a worker stuck on a server that
// never answers can be left to itself: its results are dropped once the
// worker is gone.
class OutsideQueueWorker {
public:
    using Deliverer = std::function<void(std::function<void()>)>;
    using Task = std::function<void(std::unique_ptr<OutsideDb>& db, const Deliverer& deliver)>;

    explicit OutsideQueueWorker(int shutdownWaitSeconds)
        : s_(std::make_shared<Shared>()), waitSeconds_(shutdownWaitSeconds) {
        s_->receiver = &receiver_;
        thread_ = std::thread([s = s_] { Run(s); });
    }
    // Waits for the task at work at most the shut-down's wait, then leaves
    // the thread to end by itself.
    ~OutsideQueueWorker() {
        std::unique_lock<std::mutex> lock(s_->m);
        s_->stop = true;
        s_->receiver = nullptr;
        s_->cv.notify_all();
        const bool ended = s_->cv.wait_for(lock, std::chrono::seconds(waitSeconds_), [this] { return s_->ended; });
        lock.unlock();
        if (ended)
            thread_.join();
        else
            thread_.detach();
    }
    void Post(Task task) {
        {
            std::lock_guard<std::mutex> lock(s_->m);
            s_->tasks.push_back(std::move(task));
        }
        s_->cv.notify_all();
    }
    // How long the task at work has run (0 when none is); true when no task
    // waits or runs.
    double BusySeconds() const {
        std::lock_guard<std::mutex> lock(s_->m);
        if (!s_->running) return 0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_->since).count();
    }
    bool Idle() const {
        std::lock_guard<std::mutex> lock(s_->m);
        return !s_->running && s_->tasks.empty();
    }
    // The destructor leaves a task at work at once.
    void Abandon() { waitSeconds_ = 0; }
    std::uint64_t connGen = 0, fetchGen = 0;

private:
    struct Shared {
        mutable std::mutex m;
        std::condition_variable cv;
        std::deque<Task> tasks;
        bool stop = false, ended = false, running = false;
        std::chrono::steady_clock::time_point since;
        QObject* receiver = nullptr;
        std::unique_ptr<OutsideDb> db; // used on the worker thread only
    };
    static void Run(const std::shared_ptr<Shared>& s) {
        // Runs fn on the engine's thread (dropped when the worker is gone).
        const Deliverer deliver = [s](std::function<void()> fn) {
            std::lock_guard<std::mutex> lock(s->m);
            if (s->receiver) QMetaObject::invokeMethod(s->receiver, std::move(fn), Qt::QueuedConnection);
        };
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(s->m);
                s->cv.wait(lock, [&] { return s->stop || !s->tasks.empty(); });
                if (s->stop) break;
                task = std::move(s->tasks.front());
                s->tasks.pop_front();
                s->running = true;
                s->since = std::chrono::steady_clock::now();
            }
            task(s->db, deliver);
            std::lock_guard<std::mutex> lock(s->m);
            s->running = false;
        }
        s->db.reset();
        std::lock_guard<std::mutex> lock(s->m);
        s->ended = true;
        s->cv.notify_all();
    }
    std::shared_ptr<Shared> s_;
    QObject receiver_;
    int waitSeconds_;
    std::thread thread_;
};

void OutsideQueueWorkerDeleter::operator()(OutsideQueueWorker* w) const { delete w; }

namespace {

// A worker whose task has waited on the server past every time-out of its
// driver (a server that stopped in the middle of a statement) is left to
// itself, and the next task gets a new one.
void LeaveStuckWorker(HvEngine& e) {
    DialoutState& d = Dialout(e);
    if (!d.adoWorker) return;
    const double limit = 2.0 * d.adoTimeoutSeconds + 2.0;
    if (d.adoWorker->BusySeconds() <= limit) return;
    e.TraceLogError(0,
                    "dial  outside queue did not answer within " + N(static_cast<std::int64_t>(limit)) +
                        " s: its statement is abandoned");
    d.adoWorker->Abandon();
    d.adoWorker.reset();
    d.owedDeletesOut = false; // its answer never comes: the next pass asks again
}

OutsideQueueWorker& Worker(HvEngine& e) {
    LeaveStuckWorker(e);
    DialoutState& d = Dialout(e);
    if (!d.adoWorker) d.adoWorker.reset(new OutsideQueueWorker(d.adoTimeoutSeconds + 1));
    return *d.adoWorker;
}

// The pass's marks are the main window's (its time-outs read them).
struct Pass {
    std::int16_t& busy;
    std::int32_t& line;
    std::string& lastSql;
};
Pass PassOf(HvEngine& e) {
    AdoSearch& a = Dialout(e).ado;
    if (e.frmMain) return {e.frmMain->iAdoSearchInProgress, e.frmMain->lAdoSearchLineId, e.frmMain->strAdoLastSql};
    return {a.iAdoSearchBusy, a.iAdoLine, a.LastUsedSQL};
}

void Arm(FormTimer* t, bool on) {
    if (!t) return;
    t->SetInterval(on ? 10000 : 0);
    t->SetEnabled(on);
}
FormTimer* ConnectTimer(HvEngine& e) { return e.frmMain ? &e.frmMain->timerADOConnectComplete : nullptr; }
FormTimer* FetchTimer(HvEngine& e) { return e.frmMain ? &e.frmMain->timerADOFetchComplete : nullptr; }

void EndPass(HvEngine& e) { PassOf(e).busy = 0; }

} // namespace

void OutsideQueueExecute(HvEngine& e, const std::string& sql, const std::vector<hvdb::Value>& params,
                         std::function<void(const std::string& reason)> done) {
    DialoutState& d = Dialout(e);
    const std::string connect = d.sDbConnectString_ADO;
    const int timeout = d.adoTimeoutSeconds;
    Worker(e).Post([connect, timeout, sql, params, done = std::move(done)](
                       std::unique_ptr<OutsideDb>& db, const OutsideQueueWorker::Deliverer& deliver) {
        std::string reason;
        try {
            // The pass's connection when one is open, else one of its own.
            std::unique_ptr<OutsideDb> own = db ? nullptr : OpenOutsideQueue(connect, timeout);
            if (!db && !own) {
                reason = "no connection string";
            } else {
                (own ? own : db)->db.Execute(sql, params, hvdb::dbFailOnError);
            }
        } catch (const std::exception& ex) {
            reason = OutsideQueueReason(ex);
            if (reason.empty()) reason = "the server refused the statement";
        }
        deliver([done, reason] { done(reason); });
    });
}

bool OutsideQueueIdle(HvEngine& e) {
    const DialoutState& d = Dialout(e);
    return !d.adoWorker || d.adoWorker->Idle();
}

std::int32_t DoStartAnyPossibleOutDials_ADO(HvEngine& e) {
    DialoutState& d = Dialout(e);
    if (d.sDbConnectString_ADO.empty()) return -1;
    Pass p = PassOf(e);
    e.TraceLog(11, p.line, "dial  ado   DoStartAnyPossibleOutDials_ADO start");
    if (p.busy == 1) {
        e.TraceLog(8, p.line, "dial  ado   connection active. LastUsedSQL=[" + p.lastSql + "]");
        return -1;
    }
    // A contacted row that cannot be recorded would be called again after a
    // restart: the file is tried again (its failure was said once).
    if (d.outsideUnrecorded) OutsideQueueRecordContacted(e);
    p.busy = 1;
    d.ado.iAdoNextLine = e.iLineIdLowest;
    Arm(ConnectTimer(e), true);
    const std::string connect = d.sDbConnectString_ADO;
    e.TraceLog(11, p.line, "dial  ado   cnCallQueADO.open call start[" + hvdb::MaskConnect(connect) + "]");
    OutsideQueueWorker& w = Worker(e);
    const std::uint64_t gen = ++w.connGen;
    HvEngine* engine = &e;
    const int timeout = d.adoTimeoutSeconds;
    w.Post([&w, engine, gen, connect, timeout](std::unique_ptr<OutsideDb>& db,
                                               const OutsideQueueWorker::Deliverer& deliver) {
        int status = 1;
        std::string error;
        db.reset();
        try {
            db = OpenOutsideQueue(connect, timeout);
            if (!db) {
                status = 2;
                error = "no connection string";
            }
        } catch (const std::exception& ex) {
            db.reset();
            status = 2;
            // The driver's own reports (a refused login and a stopped server
            // read apart), its passwords masked.
            error = OutsideQueueReason(ex);
        }
        deliver([&w, engine, gen, status, error] {
            if (gen == w.connGen) cnCallQueADO_ConnectComplete(*engine, status, error);
        });
    });
    e.TraceLog(11, p.line, "dial  ado   cnCallQueADO.open call end");
    return 0;
}

void cnCallQueADO_ConnectComplete(HvEngine& e, int status, const std::string& error) {
    Pass p = PassOf(e);
    e.TraceLog(11, p.line, "dial  ado   cnCallQueADO_ConnectComplete start");
    Arm(ConnectTimer(e), false);
    if (status == 2) {
        // Every pass while the server is down fails here: the outage is
        // one error, the passes' lines are for the detailed trace.
        NoteOutsideQueueDown(e, error);
        e.TraceLog(8, 0, "dial  cnCallQueADO connect fail: " + error + " source:ADODB.Connection errnbr:0 native:0");
        cnCallQueADO_Close(e);
        EndPass(e);
        return;
    }
    NoteOutsideQueueUp(e);
    OutsideQueueRetryDeletes(e);
    // While a contacted row cannot be recorded no row of this queue is
    // dialled: the pass ends with the owed deletes.
    if (Dialout(e).outsideUnrecorded) {
        e.TraceLog(8, p.line, "dial  ado   no row dialled while the contacted rows cannot be recorded");
        cnCallQueADO_Close(e);
        EndPass(e);
        return;
    }
    CheckNextLine(e);
}

void CheckNextLine(HvEngine& e) {
    DialoutState& d = Dialout(e);
    Pass p = PassOf(e);
    for (;;) {
        d.ado.iAdoLine = d.ado.iAdoNextLine;
        p.line = d.ado.iAdoLine;
        ++d.ado.iAdoNextLine;
        if (d.ado.iAdoLine > e.iLineIdHighest || e.iLineIdLowest < 0) {
            cnCallQueADO_Close(e);
            EndPass(e);
            return;
        }
        if (!LineFreeForDialout(e, d.ado.iAdoLine) || e.lineState[d.ado.iAdoLine].iDialoutOkOnThisLine == 0) continue;
        std::int16_t device = e.lineState[d.ado.iAdoLine].iIvrDev;
        const DueCallQuery q = DialListDbFindDueCallForLine_BuildSQL(e, device, "ADO");
        p.lastSql = q.sql;
        Arm(FetchTimer(e), true);
        e.TraceLog(11, p.line, "dial  ado   rsCallQueADO.open call start");
        OutsideQueueWorker& w = Worker(e);
        const std::uint64_t gen = ++w.fetchGen;
        HvEngine* engine = &e;
        w.Post([&w, engine, gen, q](std::unique_ptr<OutsideDb>& db, const OutsideQueueWorker::Deliverer& deliver) {
            int status = 1;
            long count = 0;
            DialListEntry first;
            std::string error;
            bool opened = true;
            if (!db) {
                opened = false;
                error = "Operation is not allowed when the object is closed.";
            } else {
                try {
                    hvdb::Recordset rs = db->db.OpenRecordset(q.sql, q.params);
                    count = rs.RecordCount();
                    if (!rs.Eof()) ReadQueueRow(rs, first, "ADO");
                    rs.Close();
                } catch (const std::exception& ex) {
                    status = 2;
                    error = ex.what();
                }
            }
            deliver([&w, engine, gen, status, count, first, error, opened] {
                if (gen != w.fetchGen) return;
                if (!opened) {
                    HvEngine& e = *engine;
                    e.TraceLog(5, PassOf(e).line,
                               "dial  ado   rsCallQueADO.open (in cnCallQueADO_ConnectComplete) err=3704:" + error);
                    Arm(FetchTimer(e), false);
                    CheckNextLine(e);
                    return;
                }
                rsCallQueADO_FetchComplete(*engine, status, count, first, error);
            });
        });
        e.TraceLog(
            7, p.line,
            "dial  ado   CheckNextLine rsCallQueADO.open not completed. Now wait for rsCallQueADO_FetchComplete");
        return;
    }
}

void rsCallQueADO_FetchComplete(HvEngine& e, int status, long count, const DialListEntry& first,
                                const std::string& error) {
    DialoutState& d = Dialout(e);
    Pass p = PassOf(e);
    e.TraceLog(11, p.line, "dial  ado   rsCallQueADO_FetchComplete start");
    Arm(FetchTimer(e), false);
    if (status == 2) {
        e.TraceLog(5, p.line,
                   "dial  ado   rsCallQueADO fetch fail: " + error + " source:ADODB.Recordset errnbr:0 native:0");
        rsCallQueADO_Close(e);
        cnCallQueADO_Close(e);
        EndPass(e);
    } else if (status == 1) {
        e.TraceLog(11, p.line,
                   "dial  ado   rsCallQueADO_FetchComplete (no error) recordcount=" + N(count) + " status=1 state=1");
        e.TraceLog(7, p.line, "dial  ado   pRecordset.State =1");
        if (count > 0) {
            e.TraceLog(7, p.line, "dial  ado pRecordset.Fields read start RecordCount=" + N(count) + " Status =0");
            d.entries[2] = first;
            e.TraceLog(7, p.line, "dial  ado   pRecordset.Fields read end");
            const double now = hvcommon::Clock::Now();
            if (d.iBulkMode == 0) {
                const std::string label = count <= 1000 ? N(count) : "approx " + N(count);
                if (vbrt::LCase(d.lblDialoutQueCount) != vbrt::LCase(label)) d.lblDialoutQueCount = label;
                if (count > 1000) {
                    d.iBulkMode = 1;
                    d.dtBulkModeEnd = now + 10 * 0.00069444;
                    e.TraceLog(5, p.line, "dial  ado   bulk mode enter");
                }
            } else if (now > d.dtBulkModeEnd) {
                e.TraceLog(5, p.line, "dial  ado   bulk mode exit");
                d.iBulkMode = 0;
            }
            // Events ran while the query was out: the line must still be free.
            const std::int32_t line = d.ado.iAdoLine;
            if (d.outsideUnrecorded) {
                e.TraceLog(8, line, "dial  callque id=" + N(first.ID) + " not called: contacted rows not recorded");
            } else if (OutsideQueueRowContacted(e, first.ID)) {
                // The search leaves contacted rows out; a site's own query
                // may not.
                e.TraceLog(2, line, "dial  callque id=" + N(first.ID) + " was contacted already, not called again");
            } else if (LineFreeForDialout(e, line)) {
                LineContext c(e, e.lineState[line], line);
                c.line.iDialoutReadyToDialout = 2;
                DialOnLine(c, 2);
            }
        }
        e.TraceLog(11, p.line, "dial  ado   pRecordset.Close returned");
    }
    CheckNextLine(e);
}

void rsCallQueADO_Close(HvEngine& e) {
    if (Dialout(e).adoWorker) ++Dialout(e).adoWorker->fetchGen;
}

void cnCallQueADO_Close(HvEngine& e) {
    DialoutState& d = Dialout(e);
    if (!d.adoWorker) return;
    ++d.adoWorker->connGen;
    LeaveStuckWorker(e);
    if (d.adoWorker) d.adoWorker->Post([](std::unique_ptr<OutsideDb>& db, const auto&) { db.reset(); });
}

} // namespace engine
