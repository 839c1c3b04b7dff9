// Queued calls end to end: the engine in this process on the real control
// and the simulated switch on manual time. A drop file becomes a call the
// far end answers and the row's script runs; each call-progress outcome
// takes its next step; retries run down to the final result and its
// escalation row; a machine and a numeric pager; a CommandLink client
// queues and places calls; the outside queue on a PostgreSQL server that
// goes down during a call.
#include "CallOnSwitchFixture.h"
#include "PgServer.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "dialout/DialListAdo.h"
#include "dialout/DialListDb.h"
#include <hvcommon/HvClock.h>
#include <hvdb/Dao.h>
#include <hvwin/Process.h>

using namespace engine;

namespace {

using enginetest::CallOnSwitchTest;
using voiceboard::sim::Answer;
namespace fs = std::filesystem;

const char* const kConfig = "<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\In.hvs</Script>"
                            "<CallerIdToSend></CallerIdToSend></Channel>"
                            "<Channel><Name>dxxxB1C2</Name><Script>Scripts\\In.hvs</Script>"
                            "<AllowDialOut>False</AllowDialOut></Channel></Channels></Config>";

const char* const kHangupScript =
    "Version=5.0\nStartModule=Bye\nRunAtHangup=\nStartWithoutAnswer=0\n\n[Bye]\nType=Hangup the Call\n"
    "DispSize=69\nTxt=\n\nPosition=10,100\n";

class DialoutEndToEnd : public CallOnSwitchTest {
protected:
    void Start(const std::string& extraIni = "") {
        folder.WriteFile("Scripts\\In.hvs", kHangupScript);
        folder.WriteFile("Scripts\\Out.hvs", kHangupScript);
        StartEngine(kConfig, extraIni);
        line = LineOf("dxxxB1C1");
        ASSERT_GT(line, 0);
        ASSERT_TRUE(RunUntil([&] { return Ready(); }, 10));
    }
    bool Ready() {
        return engine->lineState[line].iDialoutReadyToDialout == 1 && engine->timerLib.LineTimer[line].eventCode <= 0;
    }
    // Steps the switch with the due-dial timer ticking each simulated second.
    bool RunDialling(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i <= static_cast<int>(seconds * 100); ++i) {
            if (done()) return true;
            Step();
            if (Steps() % 100 == 0) {
                frm->timerStartDueDials_Timer();
                Settle();
                // An outside queue's pass and statements run on its worker
                // thread: the switch's time waits for them (a loaded machine
                // may take a while), so their answers never come after the
                // engine's time-outs on simulated time.
                hvtesting::RunLoopUntil([&] { return frm->iAdoSearchInProgress == 0 && OutsideQueueIdle(*engine); });
                Settle();
            }
        }
        return done();
    }
    // A drop file written a few seconds ago.
    void Drop(const std::string& designPath, const std::string& text) {
        const std::string path = folder.WriteFile(designPath, text);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(5));
    }
    std::vector<std::string> Results(const std::string& code) {
        std::ifstream in(folder.Path("data\\OutDial_" + code + ".txt"));
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    long Rows(const std::string& where = "1=1") {
        hvdb::Recordset rs =
            Dialout(*engine).queue.Database().OpenRecordset("SELECT COUNT(*) FROM CallQue WHERE " + where);
        return static_cast<long>(rs.Field(0).toInt64());
    }
    std::size_t Calls() const { return sw->CallLog().size(); }
    // Back to waiting for the next call, after the guard time.
    bool BackToReady() {
        return RunDialling([&] { return Ready(); }, 30);
    }

    std::int32_t line = 0;
};

TEST_F(DialoutEndToEnd, DropFileBecomesAnAnsweredCallThatRunsItsScript) {
    Start("[HVDialer]\nAM_DetectionMode=enabled\n");
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 2.0}), "");
    const std::size_t mark = Mark();
    Drop("data\\OutDial_New.xml",
         "<OutDialEntry><PhoneNumber>9-555 12 34</PhoneNumber><CallerId>8005551</CallerId>"
         "<OnAnswer>Scripts\\Out.hvs</OnAnswer><RV>[Who]{Ann}</RV></OutDialEntry>");
    ASSERT_TRUE(RunDialling([&] { return Calls() == 1; }, 5)) << "no call placed";
    EXPECT_FALSE(fs::exists(folder.Path("data\\OutDial_New.xml")));
    const auto call = sw->CallLog().at(0);
    EXPECT_EQ(call.channel, "dxxxB1C1");
    EXPECT_EQ(call.number, "95551234");
    // The answer runs the row's script with the row's variables, and the
    // answered row leaves the queue.
    ASSERT_TRUE(RunDialling([&] { return Logged("Live person answered, start [Scripts\\Out.hvs]", mark); }, 20));
    EXPECT_TRUE(Logged("rv    add [Who]{Ann}", mark));
    EXPECT_EQ(Results("Contacted_Human").size(), 1u);
    EXPECT_EQ(Rows(), 0);
    ASSERT_TRUE(BackToReady());
}

// A drop file with entries the queue refuses (a number of 300 digits) or the
// engine refuses (a number holding a line break) still has its other entries
// called, and the next drop file of the same name is taken: neither file
// blocks the pick-up, and no line of the dialled list is forged.
TEST_F(DialoutEndToEnd, RefusedEntriesNeitherBlockTheirFileNorTheNextOne) {
    Start();
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 2.0}), "");
    const std::size_t mark = Mark();
    // A folder named like a drop file is passed over.
    fs::create_directories(folder.Path("data\\DialListNew.txt"));
    Drop("data\\OutDial_New.txt",
         "0," + std::string(300, '5') + ",0,1,a,Scripts\\Out.hvs\r\n" + "0,5551111,0,1,a,Scripts\\Out.hvs\r\n");
    Drop("data\\OutDial_New.xml",
         "<OutDialEntry><PhoneNumber>5550000\r\n0314 09:30  5559999</PhoneNumber>"
         "<OnAnswer>Scripts\\Out.hvs</OnAnswer></OutDialEntry>");
    ASSERT_TRUE(RunDialling([&] { return Calls() == 1; }, 5)) << "no call placed";
    EXPECT_EQ(sw->CallLog().at(0).number, "5551111");
    for (const char* f : {"data\\OutDial_New.txt", "data\\OutDial_New.xml"}) {
        EXPECT_FALSE(fs::exists(folder.Path(f))) << f;
        EXPECT_FALSE(fs::exists(folder.Path(f) + ".import")) << f;
    }
    EXPECT_TRUE(Logged("dial  drop file entry refused by the queue, skipped", mark));
    EXPECT_TRUE(Logged("dial  drop file number refused: it holds control characters", mark));
    ASSERT_TRUE(RunDialling([&] { return Logged("Live person answered, start [Scripts\\Out.hvs]", mark); }, 20));
    ASSERT_TRUE(BackToReady());

    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 2.0}), "");
    Drop("data\\OutDial_New.txt", "0,5552222,0,1,a,Scripts\\Out.hvs\r\n");
    ASSERT_TRUE(RunDialling([&] { return Calls() == 2; }, 5)) << "the next drop file was not taken";
    EXPECT_EQ(sw->CallLog().at(1).number, "5552222");
    EXPECT_EQ(Rows("PhoneNumber LIKE '%5559999%'"), 0);
    for (const std::string& l : FileLines("data\\OutDial_Dialed.txt"))
        EXPECT_EQ(l.find("5559999"), std::string::npos) << l;
    EXPECT_TRUE(fs::is_directory(folder.Path("data\\DialListNew.txt")));
    ASSERT_TRUE(RunDialling([&] { return Rows() == 0; }, 30));
    ASSERT_TRUE(BackToReady());
}

TEST_F(DialoutEndToEnd, EachOutcomeTakesItsNextStep) {
    Start("[HVDialer]\nAM_DetectionMode=enabled\n");
    struct Case {
        Answer how;
        const char* timeout;
        const char* code;
        bool rowStays;
    } cases[] = {
        {Answer::Busy, "10", "Uncontactable_Busy", true},
        // The switch lets it ring past ten seconds, so the engine's own
        // limit (the time-out plus ten seconds) comes first.
        {Answer::NoAnswer, "10", "Uncontactable_Timeout", true},
        {Answer::NoAnswer, "90", "Uncontactable_NoAnswer", true},
        {Answer::Sit, "10", "SIT_Unavailable", true},
        {Answer::Machine, "10", "Contacted_AM", false},
    };
    std::size_t placed = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {c.how, 1.0}), "");
        Dialout(*engine).queue.Database().Execute("DELETE FROM CallQue");
        Drop("data\\OutDial_New.xml",
             std::string("<OutDialEntry><PhoneNumber>555</PhoneNumber><CallRetries>0</CallRetries>"
                         "<OnAnswer>Scripts\\Out.hvs</OnAnswer><OnAnswerMachine>hangup"
                         "</OnAnswerMachine><AnswerTimeout>") +
                 c.timeout + "</AnswerTimeout></OutDialEntry>");
        ASSERT_TRUE(RunDialling([&] { return Calls() == placed + 1; }, 5)) << c.code;
        ++placed;
        ASSERT_TRUE(RunDialling([&] { return Results(c.code).size() == 1; }, 90)) << c.code;
        EXPECT_EQ(Rows() == 1, c.rowStays) << c.code;
        ASSERT_TRUE(BackToReady()) << c.code;
    }
}

TEST_F(DialoutEndToEnd, RetriesRunDownToTheFinalResultAndItsEscalation) {
    Start();
    Drop("data\\OutDial_New.txt", "0,555,1,2,hello.wav,Scripts\\Out.hvs,,[Who]{Bo},777,0,5,a.wav,Scripts\\Out.hvs\r\n");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Busy, 1.0}), "");
        ASSERT_TRUE(RunDialling([&] { return Calls() == static_cast<std::size_t>(attempt); }, 5)) << attempt;
        ASSERT_TRUE(BackToReady()) << attempt;
        EXPECT_EQ(Results("Uncontactable_Busy").size(), attempt == 2 ? 1u : 0u) << attempt;
        // Due again after its two minutes (the engine's clock moves on).
        hvcommon::Clock::Advance(2 * 60 * 1000);
    }
    // The used-up row stays unselectable; the escalation row is called next.
    EXPECT_EQ(Rows("PhoneNumber = '555' AND CallRetriesLeft = -1"), 1);
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 1.0}), "");
    ASSERT_TRUE(RunDialling([&] { return Calls() == 3; }, 5));
    EXPECT_EQ(sw->CallLog().at(2).number, "777");
}

TEST_F(DialoutEndToEnd, NumericPagerSendsItsDigitsAfterTheAnswer) {
    Start("[HVDialer]\nAM_DetectionMode=disabled\n");
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 1.0}), "");
    const std::size_t mark = Mark();
    Drop("data\\DialListNew.xml",
         "<OutDialEntry><PhoneNumber>555</PhoneNumber><AnnounceMessage>43,21</AnnounceMessage>"
         "<OnAnswer>DIAL_PAGER_NUMERIC</OnAnswer></OutDialEntry>");
    ASSERT_TRUE(RunDialling([&] { return Calls() == 1; }, 5));
    ASSERT_TRUE(RunDialling([&] { return Logged("Playing numeric pager message:4321", mark); }, 30));
    EXPECT_EQ(Results("Contacted_Pager").size(), 1u);
    // Hung up by the engine 30 s after the digits.
    ASSERT_TRUE(RunDialling([&] { return Logged("HangupCall start (pager)", mark); }, 40));
}

TEST_F(DialoutEndToEnd, CommandLinkClientQueuesAndPlacesCalls) {
    Start("[HVDialer]\nAM_DetectionMode=disabled\n");
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 1.0}), "");
    const std::string script =
        folder.WriteFile("Scripts\\client.vbs",
                         "Set hv = CreateObject(\"Halvern.CommandLink\")\n"
                         "days = \"\" : opts = \"\"\n"
                         "hv.Dialer_OutDialQueAdd \"4444\", 0, 0, 2359, days, \"\", 1, \"\", \"Scripts\\Out.hvs\", "
                         "\"\", \"[a]{b}\", 30, "
                         "0, 5, \"\", opts, \"\"\n"
                         "WScript.Echo days & \"|\" & opts\n"
                         "WScript.Echo hv.Dialer_MakeCall(\"5555\", \"9\", \"\", \"Scripts\\Out.hvs\")\n"
                         "WScript.Echo hv.Dialer_MakeCall(\"5555\", \"\", \"x\", \"Scripts\\Out.hvs\")\n");
    hvwin::ChildPipes pipes;
    const auto started = hvwin::StartProcessWithPipes({HVSCRIPT_PATH, "//I", script}, hvwin::kHide, pipes, {});
    ASSERT_TRUE(started.ok()) << started.error();
    ::close(pipes.in);
    ASSERT_TRUE(RunUntil([&] { return !hvwin::IsProcessRunning(started.value()); }, 60));
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipes.out, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(pipes.out);
    ::close(pipes.err);
    EXPECT_EQ(out,
              "MoTuWeThFrSaSu|none\nERROR: no free line. selection=[<9>]\nERROR: invalid sBridgeAfterDialing=[x]\n");
    // The queued call is placed by the dialler.
    EXPECT_EQ(Rows("PhoneNumber = '4444' AND Options = 'none'"), 1);
    ASSERT_TRUE(RunDialling([&] { return Calls() == 1; }, 5));
    EXPECT_EQ(sw->CallLog().at(0).number, "4444");
}

TEST_F(DialoutEndToEnd, OutsideQueueIsSearchedAndUpdatedThere) {
    // A second SQLite file, then the same through the ODBC driver manager.
    const std::string file = folder.Path("data\\Outside.db");
    ASSERT_TRUE(hvcommon::DialQueue::CreateDb(file, hvcommon::DialQueue::Flavor::Engine).ok());
    for (const std::string& connect : {std::string("data\\Outside.db"), "ODBC;DRIVER=SQLite3;Database=" + file}) {
        SCOPED_TRACE(connect);
        {
            hvcommon::DialQueue outside(hvcommon::DialQueue::Flavor::Engine);
            ASSERT_TRUE(outside.Open(file).ok());
            hvcommon::CallQueRow row;
            row.PhoneNumber = "8888";
            row.DayTimeStop = 2359;
            row.LineSelection = ",,";
            row.Script = "Scripts\\Out.hvs";
            row.AnswerTimeout = 30;
            row.CallRetriesLeft = 1;
            row.DelayBetweenRetries = 5;
            ASSERT_TRUE(outside.Insert(row).ok());
        }
        StopEngine();
        Start("[HVDialer]\nAM_DetectionMode=disabled\nDbConnectString_ADO=" + connect + ";PWD=hidden\n");
        ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 1.0}), "");
        const std::size_t mark = Mark();
        const std::size_t before = Calls();
        ASSERT_TRUE(RunDialling([&] { return Calls() == before + 1; }, 5));
        EXPECT_EQ(sw->CallLog().back().number, "8888");
        ASSERT_TRUE(RunDialling([&] { return Logged("callque delete id=", mark); }, 20));
        ASSERT_TRUE(hvtesting::RunLoopUntil([&] { return OutsideQueueIdle(*engine); }));
        EXPECT_TRUE(Logged("(ADO)", mark));
        EXPECT_TRUE(Logged("dial  ado   CheckNextLine rsCallQueADO.open not completed. Now wait for "
                           "rsCallQueADO_FetchComplete",
                           mark));
        EXPECT_TRUE(Logged("dial  ado   pRecordset.State =1", mark));
        EXPECT_TRUE(Logged("dial  ado pRecordset.Fields read start RecordCount=1 Status =0", mark));
        EXPECT_TRUE(Logged("dial  ado   pRecordset.Fields read end", mark));
        EXPECT_FALSE(Logged("hidden", 0));
        hvcommon::DialQueue outside(hvcommon::DialQueue::Flavor::Engine);
        ASSERT_TRUE(outside.Open(file).ok());
        hvdb::Recordset rs = outside.Database().OpenRecordset("SELECT COUNT(*) FROM CallQue");
        EXPECT_EQ(rs.Field(0).toInt64(), 0);
        EXPECT_EQ(Rows(), 0);
    }
    // A queue that cannot be reached ends the pass before any line is tried.
    StopEngine();
    Start("[HVDialer]\nDbConnectString_ADO=data\\Missing.db\n");
    const std::size_t mark = Mark();
    ASSERT_TRUE(RunDialling([&] { return Logged("dial  cnCallQueADO connect fail: ", mark); }, 3));
    EXPECT_EQ(frm->iAdoSearchInProgress, 0);
}

// The outside queue on a PostgreSQL server (unixODBC, psqlODBC) that stops
// while a queued call is answered: the delete it cannot take is an error,
// the row is kept as contacted in a local file and never called again (not
// after its retry delay, not after a restart of the engine), and it is
// deleted once the server is back. The outage is one error with the
// driver's reason and its end one line; the braced password is never
// written.
class OutsideQueueServer : public DialoutEndToEnd {
protected:
    void SetUp() override {
        if (const std::string missing = enginetest::PgServer::Missing(); !missing.empty()) GTEST_SKIP() << missing;
        pg = std::make_unique<enginetest::PgServer>();
        ASSERT_TRUE(pg->Ready()) << pg->Output();
        ASSERT_TRUE(pg->CreateCallQue());
    }
    void AddRow(const std::string& number) {
        int code = -1;
        pg->Sql("INSERT INTO CallQue (PhoneNumber, ActivateTime, DayTimeStart, DayTimeStop, DaysCallAllowed, "
                "LineSelection, Priority, AnnounceMessage, Script, OnAnswerMachine, RV, AnswerTimeout, "
                "CallRetriesLeft, DelayBetweenRetries, OnNotConnected, Options, EscalationCalls) VALUES ('" +
                    number + "', 0, 0, 2359, '', ',,', 1, '', 'Scripts\\Out.hvs', 'hangup', '', 30, 2, 2, '', '', '')",
                &code);
        ASSERT_EQ(code, 0);
    }
    long Remote(const std::string& where = "TRUE") {
        const std::string n = pg->Sql("SELECT COUNT(*) FROM CallQue WHERE " + where);
        return n.empty() ? -1 : std::stol(n);
    }
    std::size_t Count(const std::string& text, std::size_t mark = 0) {
        std::size_t n = 0;
        const auto t = Trace();
        for (std::size_t i = mark; i < t.size(); ++i) n += t[i].find(text) != std::string::npos;
        return n;
    }
    void StartOnServer() {
        Start("[HVDialer]\nAM_DetectionMode=disabled\nDbConnectString_ADO=" + pg->Connect() + "\n");
    }
    // A call placed and answered while the server is stopped under it.
    void CallAnsweredWhileTheServerStops(const std::string& number) {
        ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 3.0}), "");
        const std::size_t before = Calls();
        const std::size_t mark = Mark();
        ASSERT_TRUE(RunDialling([&] { return Calls() == before + 1; }, 5)) << "no call placed";
        EXPECT_EQ(sw->CallLog().back().number, number);
        ASSERT_TRUE(pg->Stop()) << pg->Output();
        ASSERT_TRUE(RunDialling([&] { return Logged("(ADO) failed:", mark); }, 20));
        EXPECT_EQ(Results("Contacted_Human").size(), before + 1);
        ASSERT_TRUE(BackToReady());
    }
    std::string ContactedFile() {
        std::ifstream in(OutsideQueueContactedFile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<enginetest::PgServer> pg;
};

TEST_F(OutsideQueueServer, AContactedRowIsNeverCalledAgainWhileTheServerIsDown) {
    AddRow("8888");
    StartOnServer();
    CallAnsweredWhileTheServerStops("8888");
    EXPECT_TRUE(Logged("dial  callque delete id=1 (ADO) failed:", 0));
    EXPECT_NE(ContactedFile().find(" 1\n"), std::string::npos) << ContactedFile();

    // Passes while the server is down, past the row's retry delay: no call,
    // one error for the outage with the driver's reason.
    hvcommon::Clock::Advance(3 * 60 * 1000);
    RunDialling([] { return false; }, 5);
    EXPECT_EQ(Calls(), 1u);
    EXPECT_EQ(Count("outside queue cannot be reached"), 1u);
    EXPECT_EQ(Count("ERROR"), 2u) << "the failed delete and the outage, not one error a pass";
    EXPECT_TRUE(Logged("No such file or directory", 0) || Logged("could not connect", 0)) << "the driver's reason";

    // Back: the owed delete first, then no call of the row.
    ASSERT_TRUE(pg->Start()) << pg->Output();
    const std::size_t mark = Mark();
    ASSERT_TRUE(RunDialling([&] { return Logged("taken by the server at last", mark); }, 5));
    RunDialling([] { return false; }, 3);
    EXPECT_EQ(Calls(), 1u) << "the person was called twice";
    EXPECT_EQ(Remote(), 0);
    EXPECT_EQ(Count("outside queue reached again"), 1u);
    EXPECT_EQ(ContactedFile().find(" 1\n"), std::string::npos) << ContactedFile();
    for (const std::string& l : Trace()) EXPECT_EQ(l.find("ss_tail9"), std::string::npos) << l;
}

TEST_F(OutsideQueueServer, TheContactedRowOutlivesARestart) {
    AddRow("7777");
    StartOnServer();
    CallAnsweredWhileTheServerStops("7777");
    hvcommon::Clock::Advance(3 * 60 * 1000);
    StopEngine();
    ASSERT_TRUE(pg->Start()) << pg->Output();
    StartOnServer();
    const std::size_t calls = Calls();
    const std::size_t mark = Mark();
    ASSERT_TRUE(RunDialling([&] { return Logged("taken by the server at last", mark); }, 5));
    RunDialling([] { return false; }, 3);
    EXPECT_EQ(Calls(), calls) << "the person was called twice";
    EXPECT_EQ(Remote(), 0);
}

// Lets a hang go after 30 s, so that a thread that waits on it ends: a test
// that needs this has failed (Happened). Now() lets it go at once.
class LetGo {
public:
    explicit LetGo(std::function<void()> release) : release_(std::move(release)) {
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_);
            if (!cv_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) happened_ = true;
            done_ = true;
            release_();
        });
    }
    ~LetGo() { Now(); }
    void Now() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool Happened() {
        std::lock_guard<std::mutex> lock(m_);
        return happened_;
    }

private:
    std::function<void()> release_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false, happened_ = false;
    std::thread thread_;
};

// A server that hangs (stopped with SIGSTOP, or a socket that takes the
// connection and never answers) never holds the engine's thread: a call's
// update and delete and a pass go to the queue's worker and fail after
// [HVDialer] DbTimeout_ADO, the row kept as contacted; the engine's end waits
// for the worker no longer than that.
TEST_F(OutsideQueueServer, AHungServerNeverHoldsTheEngine) {
    struct Case {
        const char* name;
        bool stopServer;
    };
    for (const Case& c : {Case{"a stopped server", true}, Case{"a socket that never answers", false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(OutsideQueueContactedFile());
        std::string connect = pg->Connect();
        int mute = -1;
        if (!c.stopServer) {
            const std::string dir = pg->SocketFolder() + "/mute";
            std::filesystem::create_directories(dir);
            mute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/.s.PGSQL.5432", dir.c_str());
            ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ASSERT_EQ(::listen(mute, 16), 0); // never accepted, never answered
            connect = pg->Connect(enginetest::PgServer::kPassword, dir);
        }
        Start("[HVDialer]\nAM_DetectionMode=disabled\nDbTimeout_ADO=2\nDbConnectString_ADO=" + connect + "\n");
        if (c.stopServer) pg->SignalAll(SIGSTOP);
        LetGo letGo([&] {
            if (c.stopServer)
                pg->SignalAll(SIGCONT);
            else
                ::shutdown(mute, SHUT_RDWR);
        });
        const std::size_t mark = Mark();
        DialListEntry entry;
        entry.ID = 1;
        DialListDbUpdateDateAndRetries(*engine, entry, hvcommon::Clock::Now(), 1, "ADO");
        DialListDbDelete(*engine, 1, "ADO");
        frm->timerStartDueDials_Timer();
        EXPECT_FALSE(letGo.Happened()) << "the engine's thread waited on the server";
        ASSERT_TRUE(hvtesting::RunLoopUntil([&] { return Logged("dial  callque delete id=1 (ADO) failed:", mark); },
                                            std::chrono::seconds(60)));
        EXPECT_TRUE(Logged("dial  callque update id=1 (ADO) failed:", mark));
        EXPECT_NE(ContactedFile().find(" 1\n"), std::string::npos) << ContactedFile();
        EXPECT_FALSE(letGo.Happened()) << "the time-out did not end the wait";
        StopEngine();
        EXPECT_FALSE(letGo.Happened()) << "the engine's end waited on the server";
        letGo.Now();
        if (mute >= 0) ::close(mute);
    }
}

// A server that stops in the middle of a statement holds the worker past
// every time-out its driver keeps (the statement's is the server's): the
// engine's end leaves that worker to itself after the time-out and a second.
TEST_F(OutsideQueueServer, TheEnginesEndDoesNotWaitForAStatementThatHangs) {
    Start("[HVDialer]\nAM_DetectionMode=disabled\nDbTimeout_ADO=2\nDbConnectString_ADO=" + pg->Connect() + "\n");
    OutsideQueueExecute(*engine, "SELECT pg_sleep(1.5)", {}, [](const std::string&) {});
    // The statement is at the server: then everything of the server stops.
    bool sleeping = false;
    for (int i = 0; i < 200 && !sleeping; ++i) {
        const std::string n = pg->Sql("SELECT count(*) FROM pg_stat_activity WHERE query LIKE 'SELECT pg_sleep%'");
        sleeping = !n.empty() && std::stol(n) >= 1;
    }
    ASSERT_TRUE(sleeping);
    pg->SignalAll(SIGSTOP);
    LetGo letGo([&] { pg->SignalAll(SIGCONT); });
    StopEngine();
    EXPECT_FALSE(letGo.Happened()) << "the engine's end waited on the server";
}

// While a contacted row cannot be recorded (the file cannot be written),
// no row of the server is dialled, and that is said once; the owed delete
// still goes to the server. Once the file can be written, dialling goes on.
TEST_F(OutsideQueueServer, NoRowIsDialledWhileAContactedRowCannotBeRecorded) {
    std::filesystem::create_directories(OutsideQueueContactedFile()); // a folder: no file can be written there
    AddRow("6666");
    StartOnServer();
    CallAnsweredWhileTheServerStops("6666");
    ASSERT_TRUE(pg->Start()) << pg->Output();
    AddRow("5555");
    hvcommon::Clock::Advance(3 * 60 * 1000);
    const std::size_t calls = Calls();
    RunDialling([] { return false; }, 5);
    EXPECT_EQ(Calls(), calls) << "a row was dialled while its contacted row could not be recorded";
    EXPECT_EQ(Remote("PhoneNumber = '6666'"), 0) << "the owed delete is still taken";
    EXPECT_EQ(Count("could not write"), 1u);

    std::filesystem::remove(OutsideQueueContactedFile());
    ASSERT_TRUE(RunDialling([&] { return Calls() == calls + 1; }, 5));
    EXPECT_EQ(sw->CallLog().back().number, "5555");
    EXPECT_EQ(Count("recorded in"), 1u);
}

// 1,500 deletes owed at start-up go to the server in one statement a pass
// (at most 1,000 a statement) on the pass's connection on the worker, not a
// connection each on the engine's thread.
TEST_F(OutsideQueueServer, OwedDeletesGoInOneStatementAPass) {
    StartOnServer();
    for (std::int32_t id = 1; id <= 1500; ++id) Dialout(*engine).outsideContacted.insert(id);
    ASSERT_TRUE(OutsideQueueRecordContacted(*engine));
    StopEngine();
    int code = -1;
    pg->Sql("INSERT INTO CallQue (PhoneNumber, ActivateTime, DayTimeStart, DayTimeStop, DaysCallAllowed, "
            "LineSelection, Priority, Script, OnAnswerMachine, AnswerTimeout, CallRetriesLeft, DelayBetweenRetries) "
            "SELECT '9' || n, 0, 0, 2359, '', ',,', 1, 'Scripts\\Out.hvs', 'hangup', 30, 2, 2 "
            "FROM generate_series(1, 1500) AS n",
            &code);
    ASSERT_EQ(code, 0);
    const long connections = pg->Connections();
    StartOnServer();
    const std::size_t calls = Calls();
    ASSERT_TRUE(RunDialling([&] { return Count("taken by the server at last") == 2; }, 5));
    EXPECT_LE(pg->Connections() - connections, 2) << "a connection for each owed delete";
    EXPECT_EQ(Calls(), calls) << "an owed row was called";
    EXPECT_EQ(Remote(), 0);
    EXPECT_EQ(ContactedFile().find(" 1\n"), std::string::npos);
}

// The site guide's example: a DSN in unixODBC's file (here the one ODBCINI
// names), the connect text with the braced password, the guide's row, and
// the call it describes, answered and deleted from the server.
TEST_F(OutsideQueueServer, TheGuidesExampleOnADsn) {
    const std::string ini = pg->SocketFolder() + "/odbc.ini";
    std::ofstream(ini) << "[hvqueue]\nDriver = PostgreSQL Unicode\nServername = " << pg->SocketFolder()
                       << "\nPort = 5432\nDatabase = postgres\n";
    const char* old = std::getenv("ODBCINI");
    const std::string oldValue = old ? old : "";
    ::setenv("ODBCINI", ini.c_str(), 1);
    struct Restore {
        bool had;
        std::string value;
        ~Restore() {
            if (had)
                ::setenv("ODBCINI", value.c_str(), 1);
            else
                ::unsetenv("ODBCINI");
        }
    } restore{old != nullptr, oldValue};
    int code = -1;
    pg->Sql("INSERT INTO CallQue (PhoneNumber, ActivateTime, DayTimeStart, DayTimeStop, DaysCallAllowed, "
            "LineSelection, Priority, AnnounceMessage, Script, OnAnswerMachine, RV, AnswerTimeout, CallRetriesLeft, "
            "DelayBetweenRetries, OnNotConnected, Options, EscalationCalls) VALUES ('5550100', 0, 0, 2359, '', ',,', "
            "1, '', 'Scripts\\Out.hvs', 'hangup', '', 30, 2, 2, '', '', '')",
            &code);
    ASSERT_EQ(code, 0);
    Start(std::string("[HVDialer]\nDbConnectString_ADO=ODBC;DSN=hvqueue;UID=hvq;PWD={") +
          enginetest::PgServer::kPassword + "}\n");
    ASSERT_EQ(sw->SetNextAnswer("dxxxB1C1", {Answer::Person, 1.0}), "");
    const std::size_t mark = Mark();
    ASSERT_TRUE(RunDialling([&] { return Calls() == 1; }, 5)) << "no call placed";
    EXPECT_EQ(sw->CallLog().back().number, "5550100");
    ASSERT_TRUE(RunDialling([&] { return Logged("callque delete id=1 (ADO)", mark); }, 20));
    ASSERT_TRUE(hvtesting::RunLoopUntil([&] { return OutsideQueueIdle(*engine); }));
    EXPECT_EQ(Remote(), 0);
    EXPECT_EQ(Results("Contacted_Human").size(), 1u);
    for (const std::string& l : Trace()) EXPECT_EQ(l.find("ss_tail9"), std::string::npos) << l;
}

// What the driver says reaches the log: a refused login and a stopped server
// read apart, and neither shows the password.
TEST_F(OutsideQueueServer, TheDriversReasonIsLogged) {
    struct Case {
        const char* name;
        bool stopServer;
        std::string password;
        const char* reason;
    };
    const Case cases[] = {
        {"a refused login", false, "Wr;ong_tail9", "password authentication failed"},
        {"a stopped server", true, enginetest::PgServer::kPassword, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stopServer) {
            ASSERT_TRUE(pg->Stop());
        }
        std::string reason;
        try {
            OpenOutsideQueue(pg->Connect(c.password));
        } catch (const std::exception& ex) {
            reason = OutsideQueueReason(ex);
        }
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.find("tail9"), std::string::npos) << reason;
    }
}

} // namespace
