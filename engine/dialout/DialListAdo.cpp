#include "dialout/DialListAdo.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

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
// thread through the receiver, which lives as long as the worker.
class OutsideQueueWorker {
public:
    OutsideQueueWorker() : thread_([this] { Run(); }) {}
    ~OutsideQueueWorker() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
        db_.reset();
    }
    void Post(std::function<void(std::unique_ptr<OutsideDb>& db)> task) {
        {
            std::lock_guard<std::mutex> lock(m_);
            tasks_.push_back(std::move(task));
        }
        cv_.notify_all();
    }
    // Runs fn on the engine's thread (dropped when the worker is gone).
    void Deliver(std::function<void()> fn) {
        QMetaObject::invokeMethod(&receiver_, std::move(fn), Qt::QueuedConnection);
    }
    std::uint64_t connGen = 0, fetchGen = 0;

private:
    void Run() {
        for (;;) {
            std::function<void(std::unique_ptr<OutsideDb>&)> task;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
                if (stop_) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task(db_);
        }
    }
    QObject receiver_;
    std::unique_ptr<OutsideDb> db_; // used on the worker thread only
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void(std::unique_ptr<OutsideDb>&)>> tasks_;
    bool stop_ = false;
    std::thread thread_;
};

void OutsideQueueWorkerDeleter::operator()(OutsideQueueWorker* w) const { delete w; }

namespace {

OutsideQueueWorker& Worker(HvEngine& e) {
    DialoutState& d = Dialout(e);
    if (!d.adoWorker) d.adoWorker.reset(new OutsideQueueWorker());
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

std::int32_t DoStartAnyPossibleOutDials_ADO(HvEngine& e) {
    DialoutState& d = Dialout(e);
    if (d.sDbConnectString_ADO.empty()) return -1;
    Pass p = PassOf(e);
    e.TraceLog(11, p.line, "dial  ado   DoStartAnyPossibleOutDials_ADO start");
    if (p.busy == 1) {
        e.TraceLog(8, p.line, "dial  ado   connection active. LastUsedSQL=[" + p.lastSql + "]");
        return -1;
    }
    p.busy = 1;
    d.ado.iAdoNextLine = e.iLineIdLowest;
    Arm(ConnectTimer(e), true);
    const std::string connect = d.sDbConnectString_ADO;
    e.TraceLog(11, p.line, "dial  ado   cnCallQueADO.open call start[" + hvdb::MaskConnect(connect) + "]");
    OutsideQueueWorker& w = Worker(e);
    const std::uint64_t gen = ++w.connGen;
    HvEngine* engine = &e;
    w.Post([&w, engine, gen, connect](std::unique_ptr<OutsideDb>& db) {
        int status = 1;
        std::string error;
        db.reset();
        try {
            db = OpenOutsideQueue(connect);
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
        w.Deliver([&w, engine, gen, status, error] {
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
        w.Post([&w, engine, gen, q](std::unique_ptr<OutsideDb>& db) {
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
            w.Deliver([&w, engine, gen, status, count, first, error, opened] {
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
            if (OutsideQueueRowContacted(e, first.ID)) {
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
    d.adoWorker->Post([](std::unique_ptr<OutsideDb>& db) { db.reset(); });
}

} // namespace engine
