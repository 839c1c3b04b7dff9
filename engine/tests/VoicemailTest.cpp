// The engine's voicemail on a started engine (the recording fake control):
// the new-message delivery of a box that asks for every step, a message too
// short, copies refused, the e-mail queue's rows and the sender started while
// mail is due, the Send Email, Phone Message and Pager Message modules, the
// link's voicemail members (settings, events, the message lamp, the PIN and
// its lock), and the FTP upload through the shipped site script against a
// real FTP server on the loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "MainWindowFixture.h"
#include "dispatch/modRunModule.h"
#include "line/modResultVars.h"
#include "voicemail/VmailLib.h"
#include "voicemail/modEmailDbQue.h"
#include "voicemail/modVmForward.h"
#include "voicemail/modVmHousekeeping.h"
#include "voicemail/modVmLinkMembers.h"
#include <QCoreApplication>
#include <atomic>
#include <engine/CommandLink.h>
#include <engine/modIniSettings.h>
#include <functional>
#include <hvcommon/HvPaths.h>
#include <hvcommon/VmBoxList.h>
#include <hvipc/Link.h>
#include <hvtesting/Processes.h>
#include <hvtesting/SmtpServer.h>
#include <hvwin/Process.h>

using namespace engine;

namespace {

namespace fs = std::filesystem;
using Row = std::map<std::string, std::string>;

// The rows of a table of an SQLite file, every column as text, in ID order.
std::vector<Row> Rows(const std::string& fsPath, const std::string& table) {
    std::vector<Row> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fsPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " ORDER BY ID").c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* v = sqlite3_column_text(st, c);
                r[sqlite3_column_name(st, c)] = v ? reinterpret_cast<const char*>(v) : "";
            }
            out.push_back(r);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Waits (real time, at most 20 s) for what another process does.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

std::string ReadAll(const std::string& fsPath) {
    std::ifstream in(fsPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

hvcommon::VmbRecord Box(const std::string& id) {
    hvcommon::VmbRecord b;
    b.Id = id;
    b.Pin = "7391";
    b.Name = "Box " + id;
    return b;
}

// The box list file of the program folder with these boxes and lists.
void WriteBoxList(const hvtesting::TempProgramFolder& folder, const std::vector<hvcommon::VmbRecord>& boxes,
                  const std::vector<hvcommon::DistListRecord>& lists = {}) {
    std::string text = "<?xml version=\"1.0\"?>\r\n<VmSystem>\r\n<VoicemailBoxes>\r\n";
    for (const auto& b : boxes) text += hvcommon::VmBoxList::VmbLine(b) + "\r\n";
    text += "</VoicemailBoxes>\r\n<DistributionLists>\r\n";
    for (const auto& l : lists) text += hvcommon::VmBoxList::DistListLine(l) + "\r\n";
    text += "</DistributionLists>\r\n</VmSystem>\r\n";
    folder.WriteFile("data\\VmBoxList.xml", text, hvtesting::LineEnds::AsGiven);
}

class Voicemail : public ::testing::Test, protected enginetest::StartedWindow {
protected:
    static constexpr std::int32_t kLine = 1;

    // The call's handle of a line, resolved as an entry into the call flow
    // resolves it (made again at each call).
    LineContext& Ctx(std::int32_t lineId = kLine) {
        ctx_.emplace(engine, engine.lineState[lineId], lineId);
        return *ctx_;
    }
    std::optional<LineContext> ctx_;

    // The engine's box list read again from the file as it is now.
    void Reload() { VmbLoadArrayLoadXML(engine); }
    // A message file in data\VmSave of `seconds` length at 8000 bytes a second.
    std::string Message(const std::string& box, int seconds) {
        const std::string name = box + "_0314093000_1_1_5551234_.wav";
        folder.WriteFile("data\\VmSave\\" + name, std::string(static_cast<std::size_t>(seconds) * 8000, 'x'),
                         hvtesting::LineEnds::AsGiven);
        return hvcommon::ProgramFolder() + "\\data\\VmSave\\" + name;
    }
    bool Exists(const std::string& designPath) { return fs::exists(hvcommon::ToFsPath(designPath)); }
    std::vector<Row> CallQue() {
        return Rows(hvcommon::ToFsPath(hvcommon::ProgramFolder() + "\\data\\OutDialQue.mdb"), "CallQue");
    }
    std::vector<Row> MsgQue() { return Rows(hvcommon::EmailQueue::DatabasePath(), "MsgQue"); }
    std::vector<std::string> Lines(const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& l : Log())
            if (l.find(part) != std::string::npos) out.push_back(l.size() > 14 ? l.substr(14) : l);
        return out;
    }
};

// A box that asks for every delivery step: the message is copied into the
// boxes of its CopyTo (a list among them), its command runs with the
// caller's values as single arguments, a call that plays it and a pager call
// are queued, an e-mail with it attached is queued, each with the lines the
// trace shows for it, and the message stays for the call that plays it.
TEST_F(Voicemail, ABoxThatAsksForEveryStepGetsEachOfThem) {
    hvcommon::VmbRecord b = Box("100");
    b.CopyTo = "101, Sales";
    b.PhoneForward = "5550100";
    b.PagerNumber = "5550199";
    b.PagerMessage = "100";
    b.EmailForward = "owner@example.com";
    b.DeleteAfterForward = 1; // kept: the phone forward still has to play it
    b.OnReceive = "/usr/bin/touch \"" + folder.Root() + "/from $RV_CIDNAME\"";
    hvcommon::DistListRecord sales{"Sales", "100", "102"};
    WriteBoxList(folder, {b, Box("101"), Box("102")}, {sales});
    Reload();
    LineState& line = engine.lineState[kLine];
    line.strCallerIdNbr = "5551234";
    line.strCallerIdName = "Eve\r\nBcc: all@example.com; rm -rf x";
    AppendRV(Ctx(), "$RV_CIDNAME", line.strCallerIdName);
    const std::string given = Message("100", 3);
    const bool discarded = VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = given, .recStart = 0, .note = "n1"});
    EXPECT_FALSE(discarded);
    // Given in the system's form, the message goes on (to the queue, the
    // e-mail and the trace) as this machine's programs open it.
    const std::string msg = hvcommon::ToFsPath(given);
    EXPECT_EQ(msg.find('\\'), std::string::npos) << msg;

    // Copies keep the message's time stamp and the rest of its name.
    EXPECT_TRUE(Exists("data\\VmSave\\101_0314093000_1_1_5551234_.wav"));
    EXPECT_TRUE(Exists("data\\VmSave\\102_0314093000_1_1_5551234_.wav"));
    EXPECT_TRUE(Exists(msg));
    // The command got the caller's name as part of its one argument: one file.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(folder.Root() + "/from " + line.strCallerIdName); })) << Joined(Log());

    // Rows of the dial-out queue: the copies' boxes have no calls of their own.
    const auto calls = CallQue();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].at("PhoneNumber"), "5550100");
    EXPECT_EQ(calls[0].at("Script"), "NEWEST_VOICEMAIL_MESSAGE:100");
    EXPECT_EQ(calls[0].at("OnAnswerMachine"), "NEWEST_VOICEMAIL_MESSAGE:100");
    EXPECT_EQ(calls[0].at("RV"), "[VmbId]{100}[VmFileToPlay]{" + msg + "}");
    EXPECT_EQ(calls[0].at("AnswerTimeout"), "60");
    EXPECT_EQ(calls[0].at("CallRetriesLeft"), "2");
    EXPECT_EQ(calls[0].at("DelayBetweenRetries"), "5");
    EXPECT_EQ(calls[0].at("DayTimeStart"), "1");
    EXPECT_EQ(calls[0].at("DayTimeStop"), "2359");
    EXPECT_EQ(calls[0].at("DaysCallAllowed"), "MoTuWeThFrSaSu");
    EXPECT_EQ(calls[1].at("PhoneNumber"), "5550199");
    EXPECT_EQ(calls[1].at("Script"), "DIAL_PAGER_NUMERIC");
    EXPECT_EQ(calls[1].at("AnnounceMessage"), "100");
    EXPECT_EQ(calls[1].at("AnswerTimeout"), "30");

    // One e-mail for the box itself (the copies' boxes have no address); the
    // caller's line break never reaches a header.
    const auto mails = MsgQue();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].at("ToAddress"), "owner@example.com");
    EXPECT_EQ(mails[0].at("ToName"), "owner@example.com");
    EXPECT_EQ(mails[0].at("MsgAttachment"), msg);
    EXPECT_EQ(mails[0].at("MsgAttachmentDeleteAfterSend"), "0");
    EXPECT_EQ(mails[0].at("MsgSubject"), "Halvern Voicemail");
    EXPECT_NE(mails[0].at("MsgMessage").find("n1"), std::string::npos) << mails[0].at("MsgMessage");
    EXPECT_EQ(mails[0].at("SendTime"), "0");

    // Each queued call writes the queue's trace line: its values in column
    // order, the RV among them, then its escalation calls.
    const auto queued = Lines("dial  DialListDB_AddCall '5550100', ");
    ASSERT_EQ(queued.size(), 1u) << Joined(Log());
    EXPECT_NE(queued[0].find(", NEWEST_VOICEMAIL_MESSAGE:100, [VmbId]{100}[VmFileToPlay]{" + msg + "}, "),
              std::string::npos)
        << queued[0];
    EXPECT_EQ(queued[0].substr(queued[0].size() - std::string(" ESCALATION: ").size()), " ESCALATION: ") << queued[0];
    EXPECT_EQ(Lines("dial  DialListDB_AddCall '5550199', ").size(), 1u);

    const auto trace = Lines("vm    ");
    const std::vector<std::string> inOrder = {"vm    frwrd vmb start",
                                              "vm    frwrd vmb 100",
                                              "vm    frwrd 100->101, Sales",
                                              "vm    copy " + msg + " -> ",
                                              "vm    frwrd vmb 101 end",
                                              "vm    frwrd vmb 102 end",
                                              "vm    frwrd phone: 5550100 (builtin system)",
                                              "vm    frwrd vmb 100 email to owner@example.com (wav attached) "
                                              "delete local msg after email: 0",
                                              "vm    frwrd vmb 100 end"};
    std::size_t at = 0;
    for (const std::string& want : inOrder) {
        while (at < trace.size() && trace[at].find(want) == std::string::npos) ++at;
        ASSERT_LT(at, trace.size()) << want << "\n" << Joined(trace);
    }
}

// CopyTo items that would write outside the folder, onto the message itself
// or deliver it twice are skipped with a line each; a list that holds the
// box itself copies to its other members only.
TEST_F(Voicemail, CopiesThatWouldLeaveTheFolderOrRepeatAreSkipped) {
    hvcommon::VmbRecord b = Box("100");
    b.CopyTo = "../x,sub/101,100,Team,101,101";
    WriteBoxList(folder, {b, Box("101")}, {{"Team", "100", "100,101"}});
    Reload();
    const std::string msg = Message("100", 3);
    VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = msg, .recStart = 0, .note = ""});
    std::vector<std::string> made;
    for (const auto& f : fs::directory_iterator(folder.Path("data\\VmSave"))) made.push_back(f.path().filename());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"100_0314093000_1_1_5551234_.wav", "101_0314093000_1_1_5551234_.wav"}));
    EXPECT_EQ(Lines("vm    frwrd vmb 101 end").size(), 1u) << Joined(Log());
    EXPECT_FALSE(fs::exists(folder.Root() + "/data/x_0314093000_1_1_5551234_.wav"));
    for (const char* why : {"copy to ../x skipped: it names a path", "copy to sub/101 skipped: it names a path",
                            "copy to 100 skipped: it is the box itself", "copy to 101 skipped: it already has a copy"})
        EXPECT_FALSE(Lines(why).empty()) << why << "\n" << Joined(Log());
}

// A message shorter than its box's minimum is thrown away: its variables say
// so, nothing is delivered, and it is deleted 30 ticks of the forward timer
// later, while a second short message on the same line keeps its own
// countdown; a message as long as the minimum is kept.
TEST_F(Voicemail, AMessageShorterThanTheMinimumIsDeletedLater) {
    hvcommon::VmbRecord b = Box("100");
    b.MsgLenMin = 3;
    b.EmailForward = "owner@example.com";
    WriteBoxList(folder, {b});
    Reload();
    // The test counts the ticks itself: the window's own timer must not add any.
    frm->timerVoicemailForwards.SetEnabled(false);
    const std::string shortOne = Message("100", 2);
    ASSERT_TRUE(VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = shortOne, .recStart = 0, .note = ""}));
    EXPECT_TRUE(MsgQue().empty());
    EXPECT_FALSE(Lines("vm    queue msg deletion (too short: 2<3) : " + hvcommon::ToFsPath(shortOne)).empty());
    EXPECT_NE(engine.lineState[kLine].sRvList.find("[VoicemailMessage100]{Recording Deleted (too short: 2<3 seconds)}"),
              std::string::npos);
    for (int i = 0; i < 15; ++i) VmForwardActionTableTick(engine);
    folder.WriteFile("data\\VmSave\\100_0314093100_1_1_5551234_.wav", std::string(8000, 'x'),
                     hvtesting::LineEnds::AsGiven);
    const std::string second = hvcommon::ProgramFolder() + "\\data\\VmSave\\100_0314093100_1_1_5551234_.wav";
    ASSERT_TRUE(VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = second, .recStart = 0, .note = ""}));
    for (int i = 0; i < 14; ++i) VmForwardActionTableTick(engine);
    EXPECT_TRUE(Exists(shortOne));
    VmForwardActionTableTick(engine);
    EXPECT_FALSE(Exists(shortOne));
    EXPECT_TRUE(Exists(second));
    for (int i = 0; i < 15; ++i) VmForwardActionTableTick(engine);
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(Lines("Voicemail recording deleted: ").size(), 2u);

    const std::string enough = Message("100", 3);
    EXPECT_FALSE(VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = enough, .recStart = 0, .note = ""}));
    EXPECT_EQ(MsgQue().size(), 1u);
}

// The e-mail queue is due while it holds a row of the present, and the main
// window's two-second check starts the e-mail sender hidden from an argument
// list then, and only then.
TEST_F(Voicemail, TheSenderIsStartedWhileMailIsDue) {
    std::vector<std::vector<std::string>> started;
    frm->startProgram = [&](const std::vector<std::string>& argv, int style) {
        EXPECT_EQ(style, hvwin::kHide);
        started.push_back(argv);
        return 4242;
    };
    frm->timerCheckHvSendEmailQue_Timer();
    EXPECT_TRUE(started.empty());
    hvcommon::EmailMsgRecord row;
    row.ToAddress = "a@example.com";
    row.SendTime = hvcommon::EmailQueueTime(hvcommon::Clock::Now()) + 1; // the next minute
    ASSERT_EQ(EmailDbQueue_Insert(engine, row), "");
    frm->timerCheckHvSendEmailQue_Timer();
    EXPECT_TRUE(started.empty());
    clock.Advance(60 * 1000);
    frm->timerCheckHvSendEmailQue_Timer();
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].size(), 1u);
    EXPECT_EQ(fs::path(started[0][0]).filename(), "HvEmailSender");
}

// The site guide's voicemail by e-mail: the [Voicemail] and [EmailSender]
// settings as the guide writes them (the test SMTP server for the mail
// server, requiring STARTTLS with a certificate of the site's own CA), a new
// message of box 100 queued and the e-mail sender run: the message arrives
// with the recording attached, sent over TLS checked against the CA file.
TEST_F(Voicemail, TheGuidesVoicemailByEmail) {
    const std::string certs = folder.Root() + "/certs";
    ASSERT_TRUE(mailtest::MakeSelfSignedCertificate(certs, "site"));
    mailtest::SmtpServer server(folder.Root() + "/inbox", "accept",
                                {"--tlscert", certs + "/site-cert.pem", "--tlskey", certs + "/site-key.pem"});
    ASSERT_TRUE(server.Ready());
    folder.WriteFile("HV.INI",
                     "[Log]\nHalvern=20\nEmailSender=10\n[Voicemail]\n"
                     "ForwardVmEmailFromAddress=voicemail@example.com\n"
                     "ForwardVmEmailServer_1=127.0.0.1\nForwardVmEmailSmtpPort_1=" +
                         std::to_string(server.Port()) +
                         "\nForwardVmEmailSendRetries=5\nForwardVmEmailRetriesDelay=10\n"
                         "[EmailSender]\nSmtpCaFile_1=" +
                         certs + "/site-cert.pem\n");
    LoadIniSettings(engine.settings, engine.log, engine.ini);
    hvcommon::VmbRecord b = Box("100");
    b.EmailForward = "owner@example.com";
    WriteBoxList(folder, {b});
    Reload();
    const std::string msg = Message("100", 2);
    VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = msg, .recStart = 0, .note = ""});
    ASSERT_EQ(MsgQue().size(), 1u);
    EmailDbQueue_Close(engine); // the sender has the queue to itself
    int code = -1;
    hvtesting::RunToEnd({HVEMAILSENDER_PATH, "nodupchk"}, code);
    EXPECT_EQ(code, 0);
    const auto arrived = server.Take();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0]["mail_from"], "voicemail@example.com");
    EXPECT_EQ(arrived[0]["rcpt_tos"][0], "owner@example.com");
    EXPECT_EQ(arrived[0]["headers"]["Subject"], "Halvern Voicemail");
    ASSERT_EQ(arrived[0]["attachments"].size(), 1u);
    EXPECT_EQ(arrived[0]["attachments"][0]["filename"], "100_0314093000_1_1_5551234_.wav");
    EXPECT_TRUE(MsgQue().empty()) << "the sent row is still queued";
}

// --- the modules that queue ---------------------------------------------------

class QueueModules : public Voicemail {
protected:
    // Loads a script of one module (and the Ok and Failed ends) and runs it;
    // by its path in the system's form when asked (the script then has its
    // folder).
    void Run(const std::string& moduleLines, bool systemPath = false) {
        std::string path =
            folder.WriteFile("Scripts\\Q.hvs",
                             "Version=5.0\r\nStartModule=M\r\n\r\n[M]\r\n" + moduleLines +
                                 "on {success} goto [Ok]\r\non {fail} goto [Failed]\r\nPosition=1,1\r\n\r\n"
                                 "[Ok]\r\nType=Hangup the Call\r\nPosition=1,2\r\n\r\n"
                                 "[Failed]\r\nType=Hangup the Call\r\nPosition=1,3\r\n");
        if (systemPath) path = hvcommon::ProgramFolder() + "\\Scripts\\Q.hvs";
        const std::int16_t hvs = engine.scripts.HvsScriptLoad(nullptr, path, hvcommon::kCallerEngine);
        ASSERT_GT(hvs, 0);
        LineState& l = engine.lineState[kLine];
        l.iHvsIdx = hvs;
        l.lCallState = 0x100;
        l.iHangupCalledForThisLine = 0;
        l.iImmediateModulesInRow = 0; // each run is a call of its own
        RunModule(Ctx(), engine.scripts.Hvs(hvs).iFirstHvm, "", "");
    }
    std::string Current() {
        const std::int16_t m = engine.lineState[kLine].iHvmIdx;
        return m > 0 ? engine.scripts.Hvm(m).Title : "";
    }
};

// Send Email: the row as the module gives it, values substituted once (a
// value that holds a token keeps it as text); CR and LF of a caller's value
// never reach a header; "mapi" on gateway 2 only; the text keeps its line
// break while the variable runs it together; an empty recipient fails.
TEST_F(QueueModules, SendEmailQueuesItsRowAndTakesItsPath) {
    AppendRV(Ctx(), "who", "$RV[user]@example.com");
    AppendRV(Ctx(), "user", "eve");
    AppendRV(Ctx(), "subj", "Hi\r\nBcc: x@example.com");
    Run("Type=Send Email\r\nstrEmailAddrTo=$RV[who]\r\nstrEmailSubject=$RV[subj]\r\n"
        "strEmailMessageText=line one\\\r\nline two\r\nstrEmailAttachmentFileName=\r\n"
        "strEmailReturnAddress=ivr@example.com\r\nstrEmailReturnName=IVR\r\nlEmailSendRetries=3\r\n"
        "lEmailRetriesDelay=7\r\nstrEmailSmtpServ_1=smtp.example.com\r\nlEmailSmtpPort_1=587\r\n"
        "strEmailSendMethod_2=mapi\r\nstrEmailSmtpServ_2=other.example.com\r\n");
    const auto mails = MsgQue();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].at("ToAddress"), "$RV[user]@example.com");
    EXPECT_EQ(mails[0].at("MsgSubject"), "HiBcc: x@example.com");
    EXPECT_EQ(mails[0].at("MsgMessage"), "line one\r\nline two");
    EXPECT_EQ(mails[0].at("ReplyAddress"), "ivr@example.com");
    EXPECT_EQ(mails[0].at("gw1_SmtpServ"), "smtp.example.com");
    EXPECT_EQ(mails[0].at("gw1_SMTPPort"), "587");
    EXPECT_EQ(mails[0].at("gw2_SmtpServ"), "MAPI");
    EXPECT_EQ(mails[0].at("SendRetriesLeft"), "3");
    EXPECT_EQ(mails[0].at("SendDelayBetweenRetries"), "7");
    const std::string& rvs = engine.lineState[kLine].sRvList;
    EXPECT_NE(rvs.find("[M_Message]{line oneline two}"), std::string::npos) << rvs;
    EXPECT_NE(rvs.find("[M_SendResult]{OK}"), std::string::npos) << rvs;
    EXPECT_EQ(Current(), "Ok");

    Run("Type=Send Email\r\nstrEmailAddrTo=$RV[nobody]\r\n");
    EXPECT_EQ(MsgQue().size(), 1u);
    EXPECT_EQ(Current(), "Failed");
}

// Send Email with caller-made texts: a value may name an attachment file,
// never the folder it is taken from (a voicemail message and a file of the
// script's own folder, where recordings are made, excepted), and of the
// program folder only a file made for sending (a recording, a voicemail
// message, a file of the temporary folder), never the program's own files
// (a bare name is the program folder's); a refused attachment queues nothing
// and takes the Fail path. The row holds a name with its folder. A value is
// never read as a template: the program folder a value names stays text.
TEST_F(QueueModules, SendEmailRefusesValueMadeAttachmentPaths) {
    const std::string program = hvcommon::ProgramFolder();
    const std::string scriptFolder = program + "\\Scripts\\";
    struct Case {
        const char* name;
        std::string callerName; // $RV_CIDNAME
        std::string attachment; // the module's template
        bool queued;
        std::string queuedAttachment;
    };
    const Case cases[] = {
        {"an absolute path", "/etc/passwd", "$RV_CIDNAME", false, ""},
        {"a back-slashed path", "C:\\HV.INI", "$RV_CIDNAME", false, ""},
        {"a parent folder", "..", "$RV_HvPath\\data\\$RV_CIDNAME\\HV.INI", false, ""},
        {"a drive", "c:HV.INI", "$RV_CIDNAME", false, ""},
        {"a name in the template's folder", "msg7", "data\\VmSave\\$RV_CIDNAME.wav", true,
         program + "\\data\\VmSave\\msg7.wav"},
        {"the program's settings by a bare name", "HV.INI", "$RV_CIDNAME", false, ""},
        {"a library by a bare name", "libSidekit.so", "$RV_CIDNAME", false, ""},
        {"a bare name in a list", "msg.wav; hv.ini ", "$RV_CIDNAME", false, ""},
        {"a script of the script's folder", scriptFolder + "Q.hvs", "$RV_CIDNAME", false, ""},
        {"a database in the template's folder", "EmailQue", "data\\$RV_CIDNAME.mdb", false, ""},
        {"a file of the temporary folder", "fax.pdf", "temp\\$RV_CIDNAME", true, program + "\\temp\\fax.pdf"},
        {"the author's own bare name", "", "Report.pdf", true, program + "\\Report.pdf"},
        {"a recording of the script's folder", scriptFolder + "1214093000_L001.wav", "$RV_CIDNAME", true,
         scriptFolder + "1214093000_L001.wav"},
        {"the script's folder left by \"..\"", scriptFolder + "..\\HV.INI", "$RV_CIDNAME", false, ""},
        {"a token in a value stays text", "$RV_HvPath", "x$RV_CIDNAME.wav", true, program + "\\x$RV_HvPath.wav"},
        {"two values side by side make \"..\"", ".", "data\\$RV_CIDNAME$RV[dot]\\HV.INI", false, ""},
    };
    AppendRV(Ctx(), "dot", ".");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = MsgQue().size();
        engine.lineState[kLine].strCallerIdName = c.callerName;
        Run("Type=Send Email\r\nstrEmailAddrTo=ann@example.com\r\nstrEmailSubject=x$RV_CIDNAME\r\n"
            "strEmailAttachmentFileName=" +
                c.attachment + "\r\niEmailAttachmentDeleteAfterSend=1\r\n",
            true);
        const auto mails = MsgQue();
        if (!c.queued) {
            EXPECT_EQ(mails.size(), before);
            EXPECT_EQ(Current(), "Failed");
            EXPECT_NE(engine.lineState[kLine].sRvList.find("[M_SendResult]{ERROR attachment refused}"),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(mails.size(), before + 1) << engine.lineState[kLine].sRvList;
        EXPECT_EQ(mails.back().at("MsgAttachment"), c.queuedAttachment);
        EXPECT_EQ(mails.back().at("MsgSubject"), "x" + c.callerName);
        EXPECT_EQ(Current(), "Ok");
    }
}

// Phone Message: one row with the call's values and its escalation entries
// (entry 2 inside entry 1's Escalation element; entry 2 alone without it;
// an entry without retries and delay takes the script's defaults), values
// written as element text; Pager Message: a row due now.
TEST_F(QueueModules, PhoneAndPagerMessagesQueueTheirCalls) {
    AppendRV(Ctx(), "num", "5550123</PhoneNumber><PhoneNumber>900");
    const std::string calls =
        "sDialPhone0=5550100\r\nsDialWelc0=Hello.wav\r\nsDialScript0=Out.hvs\r\n"
        "sDialVariables0=[a]{1}\r\nsDialLineSelection0=1-2\r\nsDialRetry0=3\r\nsDialDelay 0=4\r\n";
    Run("Type=Phone Message\r\n" + calls +
        "sDialPhone1=$RV[num]\r\nsDialRetry1=1\r\nsDialDelay 1=2\r\nsDialPhone2=5550102\r\n");
    Run("Type=Phone Message\r\n" + calls + "sDialPhone2=5550102\r\n");
    Run("Type=Pager Message\r\nPagerTelNbr=5550199\r\nPagerMessage=42\r\nPagerLineSelection=2\r\n");
    Run("Type=Phone Message\r\nsDialPhone0=\r\n");
    const auto rows = CallQue();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("PhoneNumber"), "5550100");
    EXPECT_EQ(rows[0].at("AnnounceMessage"), "Hello.wav");
    EXPECT_EQ(rows[0].at("Script"), "Out.hvs");
    EXPECT_EQ(rows[0].at("CallRetriesLeft"), "3");
    EXPECT_EQ(rows[0].at("DelayBetweenRetries"), "4");
    EXPECT_EQ(rows[0].at("RV"), "[a]{1}[QueuedFrom]{}");
    EXPECT_EQ(rows[0].at("EscalationCalls"),
              "<OutDialEntry><PhoneNumber>5550123&lt;/PhoneNumber&gt;&lt;PhoneNumber&gt;900</PhoneNumber>"
              "<CallRetries>1</CallRetries><RetryDelay>2</RetryDelay><AnnounceMessage></AnnounceMessage>"
              "<OnAnswer></OnAnswer><OnAnswerMachine></OnAnswerMachine><RV>[QueuedFrom]{}</RV>"
              "<LineSelection></LineSelection></OutDialEntry><Escalation><OutDialEntry><PhoneNumber>5550102"
              "</PhoneNumber><CallRetries>2</CallRetries><RetryDelay>5</RetryDelay><AnnounceMessage></AnnounceMessage>"
              "<OnAnswer></OnAnswer><OnAnswerMachine></OnAnswerMachine><RV>[QueuedFrom]{}</RV><LineSelection>"
              "</LineSelection></OutDialEntry></Escalation>");
    EXPECT_EQ(rows[1].at("EscalationCalls").substr(0, 40), "<OutDialEntry><PhoneNumber>5550102</Phon");
    EXPECT_EQ(rows[1].at("EscalationCalls").find("<Escalation>"), std::string::npos);
    EXPECT_EQ(rows[2].at("PhoneNumber"), "5550199");
    EXPECT_EQ(rows[2].at("Script"), "DIAL_PAGER_NUMERIC");
    EXPECT_EQ(rows[2].at("OnAnswerMachine"), "DIAL_PAGER_NUMERIC");
    EXPECT_EQ(rows[2].at("CallRetriesLeft"), "4");
    EXPECT_EQ(rows[2].at("DelayBetweenRetries"), "2");
    EXPECT_EQ(rows[2].at("ActivateTime"), "2503140930"); // the present minute
    // Stored between commas, the form the due-call search finds a line in.
    EXPECT_EQ(rows[2].at("LineSelection"), ",2,");
    // A Phone Message without a number is not queued: its Fail path.
    EXPECT_EQ(Current(), "Failed");
}

// --- the link's voicemail members --------------------------------------------

class VmMembers : public Voicemail {
protected:
    VmMembers() {
        hvcommon::VmbRecord b = Box("100");
        b.Ext = "2100";
        WriteBoxList(folder, {b, Box("A1")}, {{"Team", "100", "100,A1"}});
        Reload();
    }
    std::string BoxFile() { return ReadAll(folder.Path("data\\VmBoxList.xml")); }
};

// Get reads the box's line (the id exactly, the tag in any case); Set
// converts first and changes nothing for a value the setting cannot take or
// that would break the box's line; an unknown tag is named; an empty id is
// no box.
TEST_F(VmMembers, BoxSettingsAreReadAndSetSafely) {
    EXPECT_EQ(Vm_VmbConfig_Get(engine, "100", "pin"), "7391");
    EXPECT_EQ(Vm_VmbConfig_Get(engine, "100", "PIN"), "7391");
    EXPECT_EQ(Vm_VmbConfig_Get(engine, "a1", "Name"), "");
    EXPECT_EQ(Vm_VmbConfig_Set(engine, "100", "MsgLenMin", " 5 "), "");
    EXPECT_EQ(Vm_VmbConfig_Get(engine, "100", "MsgLenMin"), "5");
    EXPECT_NE(BoxFile().find("<MsgLenMin>5</MsgLenMin>"), std::string::npos);
    EXPECT_EQ(Vm_VmbConfig_Set(engine, "100", "Name", " Sales "), "");
    EXPECT_NE(BoxFile().find("<Name> Sales </Name>"), std::string::npos);
    EXPECT_EQ(Vm_VmbConfig_Set(engine, "100", "Ext", "1"), "Unknown VMB propeerty");

    const std::string before = BoxFile();
    struct Case {
        const char* tag;
        const char* value;
    };
    for (const Case& c : {Case{"FtpUpload", "many"}, Case{"FtpUpload", "70000"},
                          Case{"Description", "a\r\n<VoicemailBox Id=\"999\">"}, Case{"Name", "x</Name><Pin>0"}}) {
        SCOPED_TRACE(c.tag + std::string("=") + c.value);
        EXPECT_EQ(Vm_VmbConfig_Set(engine, "100", c.tag, c.value), "");
        EXPECT_EQ(BoxFile(), before);
    }
    EXPECT_EQ(Vm_VmbConfig_Get(engine, "100", "FtpUpload"), "0");
    EXPECT_EQ(Vm_VmbConfig_Get(engine, "100", "Name"), " Sales ");
    EXPECT_EQ(Vm_VmbConfig_Set(engine, "", "Name", "x"), "");
    EXPECT_EQ(BoxFile(), before);
    // A list change is saved at once.
    EXPECT_EQ(Vm_DistListConfig_Set(engine, "team", "list", "A1"), "");
    EXPECT_NE(BoxFile().find("<Members><Member>A1</Member></Members>"), std::string::npos) << BoxFile();
    EXPECT_EQ(Vm_DistListConfig_Get(engine, "Team", "x"), "A1");
}

// A change the voicemail manager saved since the engine's last load is read
// in before the engine's own change is saved: neither is lost.
TEST_F(VmMembers, AChangeOfAnotherProgramIsKeptWhenTheEngineSaves) {
    hvcommon::VmBoxList manager;
    manager.VmbLoadArrayLoadXML();
    const std::int32_t slot = manager.VmbFind("A1");
    ASSERT_GT(slot, 0);
    manager.VmbLoadArray[static_cast<std::size_t>(slot)].Name = "Renamed";
    ASSERT_EQ(manager.VmbLoadArraySaveXML(), hvcommon::VmSaveResult::Saved);
    EXPECT_EQ(Vm_VmbConfig_Set(engine, "100", "pagernumber", "5550199"), "");
    EXPECT_NE(BoxFile().find("<Name>Renamed</Name>"), std::string::npos) << BoxFile();
    EXPECT_NE(BoxFile().find("<PagerNumber>5550199</PagerNumber>"), std::string::npos) << BoxFile();
}

// The lamp rules of Vm_Event: FIRSTNEW switches once, then says it is on;
// the code call is queued with the box's extension, the hook script runs
// with it as string content; a second off only says so; no trigger set
// switches nothing.
TEST_F(VmMembers, TheMessageLampFollowsItsRules) {
    folder.WriteFile("HV.INI",
                     "[Log]\nHalvern=20\n[PBX]\nMsgLampOnTrigger=firstnew\nMsgLampOffTrigger=NoNewMsgs\n"
                     "DialMsgLampOnPrefix=*8\nDialMsgLampOnSuffix=#\nDialMsgLampOffPrefix=#8\n");
    folder.WriteFile("system\\vm\\vm_events.vbs", "' hooks\r\n");
    engine.ini.strIni_VBScript_ShellHandler = "/bin/true";
    Vm_Event(engine, kLine, "msg_new", "100", "", "", "");
    Vm_Event(engine, kLine, "MSG_NEW", "100", "", "", "");
    EXPECT_FALSE(Lines("vm    MsgLamp already on for VMB [100]").empty()) << Joined(Log());
    Vm_Event(engine, kLine, "MSG_NONEWMSGS", "100", "", "", "");
    Vm_Event(engine, kLine, "MSG_NONEWMSGS", "100", "", "", "");
    EXPECT_FALSE(Lines("VmMsgLamp_Off VMB [100] lamp is OFF already").empty());
    const auto rows = CallQue();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("PhoneNumber"), "*82100#");
    EXPECT_EQ(rows[0].at("Script"), "MSGLAMP");
    EXPECT_EQ(rows[0].at("AnswerTimeout"), "10");
    EXPECT_EQ(rows[0].at("CallRetriesLeft"), "0");
    EXPECT_EQ(rows[1].at("PhoneNumber"), "#82100");
    std::vector<std::string> hooks;
    for (const auto& f : fs::directory_iterator(folder.Path("temp")))
        if (f.path().filename().string().find("_vm_msglamp_") != std::string::npos) hooks.push_back(ReadAll(f.path()));
    ASSERT_EQ(hooks.size(), 2u);
    std::sort(hooks.begin(), hooks.end());
    EXPECT_NE(hooks[0].find("vm_msglamp_off(\"2100\")"), std::string::npos) << hooks[0];
    EXPECT_NE(hooks[1].find("on error resume next\r\nvm_msglamp_on(\"2100\")\r\non error goto 0"), std::string::npos);
    EXPECT_EQ(Lines("vm    msglamp_on ok").size(), 1u);
    EXPECT_EQ(Lines("vm    msglamp_off ok").size(), 1u);

    folder.WriteFile("HV.INI", "[Log]\nHalvern=20\n");
    Vm_Event(engine, kLine, "MSG_NEW", "A1", "", "", "");
    EXPECT_FALSE(Lines("not set bu user. Assuming DISABLE.").empty());
    Vm_Event(engine, kLine, "SOMETHING", "A1", "", "", "");
    EXPECT_FALSE(Lines("vm    Vm_Event unknown: [SOMETHING]").empty());
    EXPECT_EQ(CallQue().size(), 2u);
}

// FORWARD hands the file to the delivery with its length worked out from
// the file and, when the box keeps its messages, raises MSG_NEW; a message
// thrown away raises nothing.
TEST_F(VmMembers, ForwardDeliversAndRaisesTheNewMessageRule) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=20\n[PBX]\nMsgLampOnTrigger=ALLNEW\n");
    folder.WriteFile("system\\vm\\vm_events.vbs", "' hooks\r\n");
    engine.ini.strIni_VBScript_ShellHandler = "/bin/true";
    Vm_Event(engine, kLine, "FORWARD", "100", "", "", "");
    EXPECT_FALSE(Lines("cl    Vm_ForwardMsg file not specified, aborting forwarding").empty());
    const std::string msg = Message("100", 2);
    Vm_Event(engine, kLine, "FORWARD", "100", msg, "a note", "");
    EXPECT_FALSE(Lines("vm    frwrd vmb 100 end").empty());
    EXPECT_EQ(Lines("vm    msglamp_on ok").size(), 1u);
    ASSERT_EQ(Vm_VmbConfig_Set(engine, "100", "MsgLenMin", "9"), "");
    Vm_Event(engine, kLine, "FORWARD", "100", msg, "", "");
    EXPECT_FALSE(Lines("vm    queue msg deletion (too short").empty());
    EXPECT_EQ(Lines("vm    msglamp_on ok").size(), 1u);
}

// A line id outside the table, as an automation client may send it: the PIN
// check answers as for any line; the lamp rule notes the box's lamp and
// queues its code call, then stops at its hook (which runs with the line's
// values) with error 9 on Vm_Event's error line; a forward stops there
// before any delivery. No line record is made for such an id.
TEST_F(VmMembers, ALineIdOutsideTheTableStopsWhereTheLineIsNeeded) {
    folder.WriteFile("HV.INI", "[Log]\nHalvern=20\n[PBX]\nMsgLampOnTrigger=ALLNEW\nDialMsgLampOnPrefix=*8\n");
    folder.WriteFile("system\\vm\\vm_events.vbs", "' hooks\r\n");
    engine.ini.strIni_VBScript_ShellHandler = "/bin/true";
    const int records = engine.lineState.Reached();
    for (const std::int32_t id : {2001, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Vm_PinCheck(engine, id, "100", "7391"), "OK");
        const std::size_t queued = CallQue().size();
        const std::size_t errors = Lines("in Vm_Event Class Module CommandLink on line ").size();
        Vm_Event(engine, id, "MSG_NEW", "100", "", "", "");
        EXPECT_EQ(CallQue().size(), queued + 1);
        Vm_Event(engine, id, "FORWARD", "100", Message("100", 2), "", "");
        const auto failed = Lines("in Vm_Event Class Module CommandLink on line ");
        ASSERT_EQ(failed.size(), errors + 2) << Joined(Log());
        EXPECT_NE(failed.back().find(", 9:Subscript out of range"), std::string::npos) << failed.back();
    }
    EXPECT_TRUE(Lines("vm    msglamp_on").empty());
    EXPECT_TRUE(Lines("vm    frwrd vmb").empty());
    EXPECT_EQ(engine.lineState.Reached(), records);
}

// The PIN: right, wrong, and locked for a while after three wrong ones in a
// row, when even the right PIN is refused; the lock ends; no PIN in a log.
TEST_F(VmMembers, WrongPinsLockTheBoxForAWhile) {
    struct Step {
        const char* pin;
        const char* answer;
        int minutesLater;
    };
    const Step steps[] = {{"7391", "OK", 0},     {"0000", "WRONG", 0},  {"1111", "WRONG", 0}, {"2222", "LOCKED", 0},
                          {"7391", "LOCKED", 5}, {"7391", "LOCKED", 9}, {"7391", "OK", 2},    {"9", "WRONG", 0}};
    for (const Step& s : steps) {
        clock.Advance(static_cast<std::int64_t>(s.minutesLater) * 60 * 1000);
        EXPECT_EQ(Vm_PinCheck(engine, kLine, "100", s.pin), s.answer) << s.pin;
    }
    EXPECT_EQ(Vm_PinCheck(engine, kLine, "nobox", "7391"), "WRONG");
    // As a number of its own: a process id or a port in a log line may hold
    // the same digits.
    const std::regex pinInLog("(^|[^0-9])(7391|2222)([^0-9]|$)");
    for (const std::string& l : Log()) EXPECT_FALSE(std::regex_search(l, pinInLog)) << l;
}

// Over the link as a client sees it: the members answer this user's client;
// a client of another user is refused by the link, so it can change no box.
TEST_F(VmMembers, TheLinkServesTheMembersToTheEngineUserOnly) {
    ASSERT_TRUE(engine.commandLinkService) << "the link does not listen";
    const std::string socket = hvipc::SocketPathFor("CommandLink");
    std::atomic<bool> done{false};
    std::string answer;
    std::thread client([&] {
        try {
            hvipc::Client c;
            c.Connect(socket);
            hvipc::Values args{std::string("100"), std::string("Name")};
            answer = c.Call("CommandLink", "Vm_VmbConfig_Get", "call", args).AsString();
        } catch (const std::exception& ex) {
            answer = ex.what();
        }
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client.join();
    EXPECT_EQ(answer, "Box 100");

    if (::geteuid() != 0) GTEST_SKIP() << "another user's client needs root to be made";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        try {
            hvipc::Client c;
            c.SetExpectedUid(0);
            c.Connect(socket, 1000);
            hvipc::Values args{std::string("100"), std::string("OnReceive"), std::string("/bin/sh -c x")};
            c.Call("CommandLink", "Vm_VmbConfig_Set", "call", args, 2000);
            ::_exit(1);
        } catch (...) {
            ::_exit(0);
        }
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Vm_VmbConfig_Get(engine, "100", "OnReceive"), "");
}

} // namespace

namespace {

// A free TCP port of the loopback.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// The upload through the shipped site script (the script host running curl)
// against an FTP server on the loopback: the message arrives under its own
// name in the folder set, the password never reaches the trace, and the
// generated script that held it is deleted once its host has ended.
class FtpUpload : public Voicemail {
protected:
    FtpUpload() {
        fs::create_directories(root);
        port = FreePort();
        server = hvtesting::StartProgram({"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                                          std::to_string(port), "-w", "-d", root, "-u", "vm", "-P", password});
    }
    // Box 100 with its upload on, and the shipped upload script in place.
    hvcommon::VmbRecord FtpBox() {
        fs::create_directories(folder.Path("system\\vm"));
        fs::copy_file(hvtesting::TempProgramFolder::SourceDir() + "/dist/system/vm/vm_ftp.vbs",
                      folder.Path("system\\vm\\vm_ftp.vbs"));
        hvcommon::VmbRecord b = Box("100");
        b.FtpUpload = 1;
        return b;
    }
    ~FtpUpload() override {
        if (server > 0) {
            ::kill(server, SIGTERM);
            hvtesting::WaitForExit(server, 10);
        }
    }
    std::string root = folder.Root() + "/ftproot";
    std::string password = "p\"w&d 1";
    int port = 0;
    pid_t server = -1;
};

TEST_F(FtpUpload, TheMessageIsUploadedByTheShippedScript) {
    ASSERT_TRUE(WaitFor([&] { return Accepts(port); })) << "no FTP server on " << port;
    hvcommon::VmbRecord b = FtpBox();
    // Forwarded by e-mail too: its substitution traces the line's values
    // after the upload has started.
    b.EmailForward = "owner@example.com";
    WriteBoxList(folder, {b});
    Reload();
    engine.ini.strIni_VBScript_ShellHandler = HVSCRIPT_PATH;
    engine.ini.strIni_Voicemail_FtpServer = "127.0.0.1:" + std::to_string(port);
    engine.ini.strIni_Voicemail_FtpDir = "/in/vm/";
    engine.ini.strIni_Voicemail_FtpUser = "vm";
    engine.ini.strIni_Voicemail_FtpPassword = password;
    const std::string msg = Message("100", 2);
    VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = msg, .recStart = 0, .note = ""});
    EXPECT_FALSE(Lines("vm    ftp started ok {").empty()) << Joined(Log());
    const std::string uploaded = root + "/in/vm/100_0314093000_1_1_5551234_.wav";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(uploaded) && fs::file_size(uploaded) == 16000; })) << Joined(Log());
    EXPECT_EQ(ReadAll(uploaded), ReadAll(hvcommon::ToFsPath(msg)));
    // The script host's end is seen at a tick of the forward timer.
    auto scripts = [&] {
        int n = 0;
        for (const auto& f : fs::directory_iterator(folder.Path("temp")))
            n += f.path().filename().string().find("_ftp_") != std::string::npos;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] {
        VmForwardActionTableTick(engine);
        return scripts() == 0;
    }));
    // The copy made for the upload has gone with it.
    EXPECT_FALSE(Exists("data\\VmSave\\ftp_100_0314093000_1_1_5551234_.wav"));
    for (const std::string& l : Log()) EXPECT_EQ(l.find("p\"w&d"), std::string::npos) << l;
    EXPECT_FALSE(Lines("rvns  add [ftp_remote_login_password]{*****}").empty());
    EXPECT_EQ(engine.lineState[kLine].sRvListLookup.find("ftp_remote_login_password"), std::string::npos)
        << "the password's entry stays in the line's values";
    EXPECT_FALSE(Lines("vm    ftp upload done {").empty());
}

// An upload that fails (a refused login, a server that is down) is an error
// in the log, its local copy stays and it is tried again after its delay
// until it succeeds or its tries are spent; then the script that holds the
// password goes and the copy stays.
TEST_F(FtpUpload, AFailedUploadIsLoggedAndTriedAgain) {
    ASSERT_TRUE(WaitFor([&] { return Accepts(port); })) << "no FTP server on " << port;
    hvcommon::VmbRecord b = FtpBox();
    WriteBoxList(folder, {b});
    Reload();
    folder.WriteFile("HV.INI", "[Log]\nHalvern=20\n[Voicemail]\nFtpUploadTries=2\nFtpUploadRetryDelay=60\n");
    engine.ini.strIni_VBScript_ShellHandler = HVSCRIPT_PATH;
    engine.ini.strIni_Voicemail_FtpDir = "/in/";
    engine.ini.strIni_Voicemail_FtpUser = "vm";
    const std::string copy = "data\\VmSave\\ftp_100_0314093000_1_1_5551234_.wav";
    auto settled = [&] {
        return WaitFor([&] {
            VmForwardActionTableTick(engine);
            return engine::Voicemail(engine).uploads.empty();
        });
    };
    auto scripts = [&] {
        int n = 0;
        for (const auto& f : fs::directory_iterator(folder.Path("temp")))
            n += f.path().filename().string().find("_ftp_") != std::string::npos;
        return n;
    };

    // A refused login: the error, the copy kept, a second attempt after the
    // delay, then given up.
    engine.ini.strIni_Voicemail_FtpServer = "127.0.0.1:" + std::to_string(port);
    engine.ini.strIni_Voicemail_FtpPassword = "wrong";
    const std::string msg = Message("100", 1);
    VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = msg, .recStart = 0, .note = ""});
    ASSERT_TRUE(settled());
    EXPECT_FALSE(Lines("vm    ftp upload failed (exit code 67, attempt 1 of 2)").empty()) << Joined(Log());
    EXPECT_TRUE(Lines("vm    ftp upload done").empty());
    EXPECT_TRUE(Exists(copy)) << "the local copy is kept for the next attempt";
    EXPECT_EQ(scripts(), 1);
    VmForwardActionTableTick(engine);
    EXPECT_TRUE(Lines("vm    ftp upload attempt 2").empty()) << "tried again before its delay";
    clock.Advance(61 * 1000);
    VmForwardActionTableTick(engine);
    EXPECT_FALSE(Lines("vm    ftp upload attempt 2 started").empty());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(Lines("given up, the local copy is kept").empty()) << Joined(Log());
    EXPECT_TRUE(Exists(copy));
    EXPECT_EQ(scripts(), 0) << "the script holding the password outlives its upload";
    fs::remove(hvcommon::ToFsPath(copy));

    // A server that is down at first: the retry after it came back uploads.
    const int down = FreePort();
    engine.ini.strIni_Voicemail_FtpServer = "127.0.0.1:" + std::to_string(down);
    engine.ini.strIni_Voicemail_FtpPassword = password;
    VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = msg, .recStart = 0, .note = ""});
    ASSERT_TRUE(settled());
    EXPECT_FALSE(Lines("vm    ftp upload failed (exit code 7, attempt 1 of 2)").empty()) << Joined(Log());
    const pid_t again = hvtesting::StartProgram({"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                                                 std::to_string(down), "-w", "-d", root, "-u", "vm", "-P", password});
    hvtesting::KillAtEnd stop{again};
    ASSERT_TRUE(WaitFor([&] { return Accepts(down); }));
    clock.Advance(61 * 1000);
    ASSERT_TRUE(WaitFor([&] {
        VmForwardActionTableTick(engine);
        return engine::Voicemail(engine).uploads.empty() && engine::Voicemail(engine).uploadRetries.empty();
    }));
    EXPECT_FALSE(Lines("vm    ftp upload done {").empty()) << Joined(Log());
    EXPECT_TRUE(fs::exists(root + "/in/100_0314093000_1_1_5551234_.wav"));
    EXPECT_FALSE(Exists(copy));
    EXPECT_EQ(scripts(), 0);
}

// An upload waiting for its retry when the engine stops: the next start
// deletes the script the earlier run generated (it holds the password) and
// tries the upload again once its delay is over, with a script made afresh
// from the settings; the ftp_ copy goes with the upload.
TEST_F(FtpUpload, AnUploadWaitingForItsRetryIsResumedAfterARestart) {
    hvcommon::VmbRecord b = FtpBox();
    WriteBoxList(folder, {b});
    Reload();
    // A server of its own, whose password the settings file holds as it is.
    const int plain = FreePort();
    const pid_t other = hvtesting::StartProgram({"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                                                 std::to_string(plain), "-w", "-d", root, "-u", "vm", "-P", "r1ght"});
    hvtesting::KillAtEnd stop{other};
    ASSERT_TRUE(WaitFor([&] { return Accepts(plain); }));
    auto settings = [&](const std::string& pass) {
        folder.WriteFile("HV.INI",
                         "[Log]\nHalvern=20\n[VBScript]\nShellHandler=" + std::string(HVSCRIPT_PATH) +
                             "\n[Voicemail]\nFtpUploadTries=3\nFtpUploadRetryDelay=60\nFtpServer=127.0.0.1:" +
                             std::to_string(plain) + "\nFtpDir=/in/\nFtpUser=vm\nFtpPassword=" + pass + "\n");
    };
    settings("wrong");
    engine.ini.strIni_VBScript_ShellHandler = HVSCRIPT_PATH;
    engine.ini.strIni_Voicemail_FtpServer = "127.0.0.1:" + std::to_string(plain);
    engine.ini.strIni_Voicemail_FtpDir = "/in/";
    engine.ini.strIni_Voicemail_FtpUser = "vm";
    engine.ini.strIni_Voicemail_FtpPassword = "wrong";
    auto scripts = [&] {
        int n = 0;
        for (const auto& f : fs::directory_iterator(folder.Path("temp")))
            n += f.path().filename().string().find("_ftp_") != std::string::npos;
        return n;
    };
    const std::string copy = "data\\VmSave\\ftp_100_0314093000_1_1_5551234_.wav";
    VmbForwardNewMsg(Ctx(), {.boxId = "100", .file = Message("100", 1), .recStart = 0, .note = ""});
    ASSERT_TRUE(WaitFor([&] {
        VmForwardActionTableTick(engine);
        return engine::Voicemail(engine).uploads.empty();
    }));
    ASSERT_FALSE(Lines("vm    ftp upload failed (exit code 67, attempt 1 of 3)").empty()) << Joined(Log());
    ASSERT_EQ(scripts(), 1);

    // The engine stops while the upload waits, and starts again with the
    // right password.
    frm->Unload();
    frm.reset();
    settings("r1ght");
    enginetest::EngineOnFake again;
    again.zkTel.AnswerAlways("ApiMode", "DialogicGC");
    for (int i = 1; i <= 3; ++i) again.zkTel.Answer("LineOpenDialogic", std::to_string(i));
    again.engine.commandLine = "-hide";
    again.engine.endProcess = [](int) {};
    again.engine.sleepMs = [](int) {};
    auto window = std::make_unique<frmMainStatus>(again.engine);
    window->Form_Load();
    EXPECT_EQ(scripts(), 0) << "the earlier run's script, with its password, is still there";
    EXPECT_FALSE(Lines("vm    ftp upload script of an earlier run deleted: vbs_1_ftp_").empty()) << Joined(Log());
    EXPECT_FALSE(Lines("vm    ftp upload resumed, attempt 2 due {").empty()) << Joined(Log());
    VmForwardActionTableTick(again.engine);
    EXPECT_TRUE(Lines("vm    ftp upload attempt 2").empty()) << "tried again before its delay";
    clock.Advance(61 * 1000);
    ASSERT_TRUE(WaitFor([&] {
        VmForwardActionTableTick(again.engine);
        return engine::Voicemail(again.engine).uploads.empty() && engine::Voicemail(again.engine).uploadRetries.empty();
    }));
    EXPECT_FALSE(Lines("vm    ftp upload attempt 2 started").empty()) << Joined(Log());
    EXPECT_FALSE(Lines("vm    ftp upload done {").empty()) << Joined(Log());
    EXPECT_TRUE(fs::exists(root + "/in/100_0314093000_1_1_5551234_.wav"));
    EXPECT_FALSE(Exists(copy));
    EXPECT_EQ(scripts(), 0);
    EXPECT_FALSE(Exists("data\\VmFtpUploads.txt"));
    for (const std::string& l : Log()) EXPECT_EQ(l.find("r1ght"), std::string::npos) << l;
    window.reset();
}

} // namespace
