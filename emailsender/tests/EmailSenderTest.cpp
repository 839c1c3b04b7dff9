// The e-mail sender end to end: queue rows sent to the aiosmtpd test server
// on the loopback, by SMTP and through msmtp as the local mailer, with what
// arrives and what is left in the queue; and the program itself.
#include <emailsender/EmailSender.h>

#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>

#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/ScopedFixedClock.h>

#include "TestDay.h"
#include <hvtesting/SmtpServer.h>
#include <hvtesting/TempProgramFolder.h>

#include <hvdb/Dao.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

namespace {

using hvcommon::EmailMsgRecord;
using nlohmann::json;

constexpr const char* kPassword = "Pa55-w0rd!";

std::string Decode64(const std::string& in) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned val = 0;
    int bits = -8;
    for (char c : in) {
        const auto p = chars.find(c);
        if (p == std::string::npos) break;
        val = (val << 6) | static_cast<unsigned>(p);
        bits += 6;
        if (bits >= 0) {
            out += static_cast<char>((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

struct SenderFixture : ::testing::Test {
    hvtesting::TempProgramFolder folder;
    std::optional<hvtesting::ScopedFixedClock> clock{std::in_place, Dec13()};

    void WriteIni(const std::string& extra = "") { folder.WriteFile("HV.INI", "[Log]\nEmailSender=10\n" + extra); }

    std::string Insert(EmailMsgRecord row) {
        hvcommon::modLog log;
        hvcommon::EmailQueue q(log);
        q.EmailDbQueue_Init();
        return q.EmailDbQueue_Insert(row);
    }

    // The rows left in the queue: ID, retries and due time.
    struct Left {
        std::int64_t id, retries, sendTime;
    };
    std::vector<Left> Rows() {
        hvdb::DBEngine engine;
        hvdb::Database db =
            engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet).OpenDatabase(folder.Path("data\\EmailQue.mdb"));
        hvdb::Recordset rs = db.OpenRecordset("SELECT ID, SendRetriesLeft, SendTime FROM MsgQue ORDER BY ID");
        std::vector<Left> out;
        while (!rs.Eof()) {
            out.push_back({rs.Field(0).toInt64(), rs.Field(1).toInt64(), rs.Field(2).toInt64()});
            rs.MoveNext();
        }
        return out;
    }
    void ClearQueue() {
        if (!std::filesystem::exists(folder.Path("data\\EmailQue.mdb"))) return;
        hvdb::DBEngine engine;
        engine.CreateWorkspace("", "admin", "", hvdb::dbUseJet)
            .OpenDatabase(folder.Path("data\\EmailQue.mdb"))
            .Execute("DELETE FROM MsgQue");
    }

    // One run of the sender in this process: start-up, ticks until it ends.
    void RunSender() {
        emailsender::EmailSender sender;
        ASSERT_TRUE(sender.Form_Load({"nodupchk"}));
        while (sender.timerCheckAndSend_Timer()) {}
        sender.Form_QueryUnload();
        sender.Form_Unload();
    }

    // A failing case shows the sender's log.
    void TearDown() override {
        if (!HasFailure()) return;
        for (const auto& l : LogLines()) std::cerr << "  log: " << l << "\n";
    }

    std::vector<std::string> LogLines() { return hvtesting::ReadTraceLog(Dec13(), "es.txt"); }
    bool Logged(const std::string& text) { return !hvtesting::FindLines(LogLines(), text).empty(); }

    static EmailMsgRecord Row(const std::string& server, int port) {
        EmailMsgRecord r;
        r.ToAddress = "ann@example.test";
        r.ToName = "Ann";
        r.ReturnAddress = "ivr@example.test";
        r.ReturnName = "IVR Line 1";
        r.MsgSubject = "Plain message";
        r.MsgMessage = "Line one\r\n.\r\nLine three";
        r.gw1_SmtpServ = server;
        r.gw1_SMTPPort = static_cast<std::int16_t>(port);
        r.SendTime = 0;
        r.SendRetriesLeft = 5;
        r.SendDelayBetweenRetries = 10;
        return r;
    }
};

bool Has(const json& list, const std::string& value) {
    for (const auto& v : list)
        if (v.get<std::string>() == value) return true;
    return false;
}

TEST_F(SenderFixture, SmtpRowsWhatArrivesAndWhatIsLeft) {
    mailtest::SmtpServer server(folder.Root() + "/inbox");
    mailtest::SmtpServer refusing(folder.Root() + "/refused", "refuse");
    ASSERT_TRUE(server.Ready() && refusing.Ready()) << "the aiosmtpd test server did not start";
    const int up = server.Port(), refuses = refusing.Port(), down = mailtest::FreePort();
    WriteIni();
    folder.WriteFile("data\\att1.wav", "RIFF-one", hvtesting::LineEnds::AsGiven);
    folder.WriteFile("data\\hidden\\.secret.txt", "no", hvtesting::LineEnds::AsGiven);

    constexpr int kDeleted = -99;
    struct Case {
        const char* name;
        int port;
        std::function<void(EmailMsgRecord&)> fill;
        int arrives; // messages that reach the accepting server
        std::function<void(const json&)> check;
        int retriesLeft; // kDeleted: the row was sent and deleted
        const char* logLine; // a line the run must write, or ""
    };
    const Case cases[] = {
        {"plain, two recipients with names", up,
         [](EmailMsgRecord& r) {
             r.ToAddress = "ann@example.test , bob@example.test";
             r.ToName = "Ann Example, Bob";
         },
         1,
         [](const json& m) {
             EXPECT_EQ(m["mail_from"], "ivr@example.test");
             EXPECT_TRUE(Has(m["rcpt_tos"], "ann@example.test") && Has(m["rcpt_tos"], "bob@example.test"));
             EXPECT_EQ(m["headers"]["To"], "Ann Example <ann@example.test>, Bob <bob@example.test>");
             EXPECT_EQ(m["headers"]["From"], "IVR Line 1 <ivr@example.test>");
             EXPECT_EQ(m["body_type"], "text/plain");
             EXPECT_EQ(m["body"], "Line one\n.\nLine three\n") << "a line of one dot survives";
         },
         kDeleted, "smtp  SendSuccesful"},
        {"HTML body", up,
         [](EmailMsgRecord& r) {
             r.MsgMessage = "<html><body><b>Hi</b></body></html>";
             r.bHtml = true;
         },
         1,
         [](const json& m) {
             EXPECT_EQ(m["body_type"], "text/html");
             EXPECT_EQ(m["body"], "<html><body><b>Hi</b></body></html>\n");
         },
         kDeleted, "AsHTML=True"},
        {"copies, blind copies and reply-to", up,
         [](EmailMsgRecord& r) {
             r.CcAddress = "carl@example.test";
             r.CcName = "Carl";
             r.BccAddress = "dora@example.test";
             r.BccName = "Dora";
             r.ReplyAddress = "reply@example.test";
         },
         1,
         [](const json& m) {
             for (const char* a : {"ann@example.test", "carl@example.test", "dora@example.test"})
                 EXPECT_TRUE(Has(m["rcpt_tos"], a)) << a;
             EXPECT_EQ(m["headers"]["Cc"], "Carl <carl@example.test>");
             EXPECT_EQ(m["headers"]["Reply-To"], "reply@example.test");
             EXPECT_FALSE(Has(m["header_names"], "Bcc")) << "blind copies stay blind";
             EXPECT_EQ(m["raw"].get<std::string>().find("dora"), std::string::npos);
         },
         kDeleted, ""},
        {"attachments: one found, one missing, one hidden", up,
         [](EmailMsgRecord& r) { r.MsgAttachment = "data\\att1.wav, data\\missing.txt; data\\hidden\\.secret.txt"; }, 1,
         [](const json& m) {
             ASSERT_EQ(m["attachments"].size(), 1u);
             EXPECT_EQ(m["attachments"][0]["filename"], "att1.wav");
             EXPECT_EQ(m["attachments"][0]["type"], "audio/wav");
             EXPECT_EQ(Decode64(m["attachments"][0]["data"]), "RIFF-one");
         },
         kDeleted, "smtp  could not find file [data\\missing.txt] => [0,,,0]"},
        {"non-ASCII subject, names and body", up,
         [](EmailMsgRecord& r) {
             r.MsgSubject = "Gr\xc3\xbc\xc3\x9f"
                            "e aus K\xc3\xb6ln \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac";
             r.ToName = "J\xc3\xb6rg";
             r.MsgMessage = "Bitte zur\xc3\xbc"
                            "ckrufen.";
         },
         1,
         [](const json& m) {
             EXPECT_EQ(m["headers"]["Subject"],
                       "Gr\xc3\xbc\xc3\x9f"
                       "e aus K\xc3\xb6ln \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac");
             EXPECT_EQ(m["headers"]["To"], "J\xc3\xb6rg <ann@example.test>");
             EXPECT_EQ(m["body"],
                       "Bitte zur\xc3\xbc"
                       "ckrufen.\n");
             const std::string raw = m["raw"];
             EXPECT_EQ(raw.find("\xc3"), std::string::npos) << "eight-bit bytes travel encoded";
         },
         kDeleted, ""},
        {"header values with line breaks", up,
         [](EmailMsgRecord& r) {
             r.MsgSubject = "Hello\r\nBcc: eve@example.test";
             r.ToName = "Ann\r\nX-Injected: yes";
         },
         1,
         [](const json& m) {
             EXPECT_EQ(m["headers"]["Subject"], "HelloBcc: eve@example.test");
             EXPECT_FALSE(Has(m["header_names"], "X-Injected"));
             EXPECT_FALSE(Has(m["rcpt_tos"], "eve@example.test"));
         },
         kDeleted, ""},
        {"an invalid address fails the whole row", up,
         [](EmailMsgRecord& r) { r.ToAddress = "ann@example.test; bad address@example.test"; }, 0, nullptr, 4,
         "smtp  SendFailed invalid recipient address [bad address@example.test]: character not allowed in the name "
         "part"},
        {"a recipient the server refuses fails the whole row", up,
         [](EmailMsgRecord& r) { r.ToAddress = "ann@example.test;nobody@example.test"; }, 0, nullptr, 4,
         "smtp  SendFailed"},
        {"a server that refuses the message", refuses, [](EmailMsgRecord&) {}, 0, nullptr, 4,
         "Message refused by the test server"},
        {"a server that is down", down, [](EmailMsgRecord&) {}, 0, nullptr, 4, "smtp  SendFailed"},
        {"gateway 1 down, gateway 2 sends", down,
         [up](EmailMsgRecord& r) {
             r.gw2_SmtpServ = "127.0.0.1";
             r.gw2_SMTPPort = static_cast<std::int16_t>(up);
         },
         1, nullptr, kDeleted, "eng   send attempt 2 result = success"},
        {"a login without TLS is refused and its password never logged", up,
         [](EmailMsgRecord& r) {
             r.gw1_UseAuthentication = 1;
             r.gw1_AuthUserName = "ivruser";
             r.gw1_AuthUserPassword = kPassword;
         },
         0, nullptr, 4, "the server offers no TLS, which a login requires"},
        {"no sender address: the default one", up, [](EmailMsgRecord& r) { r.ReturnAddress = ""; }, 1,
         [](const json& m) { EXPECT_EQ(m["mail_from"], "HvEmailSender@localhost"); }, kDeleted, ""},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearQueue();
        EmailMsgRecord row = Row("127.0.0.1", c.port);
        c.fill(row);
        ASSERT_EQ(Insert(row), "");
        RunSender();
        const auto arrived = server.Take();
        ASSERT_EQ(static_cast<int>(arrived.size()), c.arrives);
        if (c.check && !arrived.empty()) c.check(arrived[0]);
        const auto left = Rows();
        if (c.retriesLeft == kDeleted) {
            EXPECT_TRUE(left.empty());
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0].retries, c.retriesLeft);
            EXPECT_EQ(left[0].sendTime, 2612131755) << "due again after its delay";
        }
        if (*c.logLine) {
            EXPECT_TRUE(Logged(c.logLine)) << c.logLine;
        }
    }
    EXPECT_TRUE(hvtesting::FindLines(LogLines(), kPassword).empty()) << "the password reached the log";
    EXPECT_FALSE(hvtesting::FindLines(LogLines(), "ivruser,********,").empty());
    EXPECT_TRUE(refusing.Take().empty());
}

TEST_F(SenderFixture, SentAttachmentAndItsVoxTwinAreDeleted) {
    mailtest::SmtpServer server(folder.Root() + "/inbox");
    ASSERT_TRUE(server.Ready());
    WriteIni();
    const std::string wav = folder.WriteFile("data\\rec.wav\\msg.WAV", "RIFF", hvtesting::LineEnds::AsGiven);
    const std::string vox = folder.WriteFile("data\\rec.wav\\msg.vox", "vox", hvtesting::LineEnds::AsGiven);
    EmailMsgRecord row = Row("127.0.0.1", server.Port());
    row.MsgAttachment = "data\\rec.wav\\msg.WAV";
    row.MsgAttachmentDeleteAfterSend = 1;
    ASSERT_EQ(Insert(row), "");
    RunSender();
    ASSERT_EQ(server.Take().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(wav));
    EXPECT_FALSE(std::filesystem::exists(vox));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("data\\rec.wav"))) << "the folder is left alone";
    EXPECT_TRUE(Logged("eng   Delete attachment: data\\rec.wav\\msg.vox (vox copy)"));
    EXPECT_TRUE(Rows().empty());
}

// Delete-after-send deletes only files of the program folder: a row naming
// a file elsewhere (by its path, by "..", through a link) is sent with it and
// the file stays.
TEST_F(SenderFixture, DeleteAfterSendKeepsFilesOutsideTheProgramFolder) {
    mailtest::SmtpServer server(folder.Root() + "/inbox");
    ASSERT_TRUE(server.Ready());
    WriteIni();
    const std::filesystem::path outside = std::filesystem::path(folder.Root()).parent_path() /
        ("hv-outside-" + std::to_string(::getpid()) + "-" + std::to_string(::rand()));
    std::filesystem::create_directories(outside);
    struct RemoveAtEnd {
        std::filesystem::path p;
        ~RemoveAtEnd() { std::filesystem::remove_all(p); }
    } cleanup{outside};
    const std::string secret = (outside / "secret.wav").string();
    std::ofstream(secret) << "RIFFsecret";
    std::filesystem::create_symlink(secret, folder.Path("data\\link.wav"));
    const std::string outsideName = outside.filename().string();
    struct Case {
        const char* name;
        std::string attachment;
    };
    const Case cases[] = {
        {"an absolute path", secret},
        {"a relative path with \"..\"", "..\\" + outsideName + "\\secret.wav"},
        {"a link in the program folder", "data\\link.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearQueue();
        EmailMsgRecord row = Row("127.0.0.1", server.Port());
        row.MsgAttachment = c.attachment;
        row.MsgAttachmentDeleteAfterSend = 1;
        ASSERT_EQ(Insert(row), "");
        RunSender();
        const auto arrived = server.Take();
        ASSERT_EQ(arrived.size(), 1u);
        EXPECT_EQ(arrived[0]["attachments"].size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(secret)) << "a file outside the program folder was deleted";
        EXPECT_TRUE(Logged("is outside the program folder"));
        EXPECT_TRUE(Rows().empty()) << "the sent row is still removed";
    }
}

// Delete-after-send deletes only what the system made for sending (a
// recording, a voicemail message, a file of the temporary folder): the
// program's own files stay, named bare or with their folder, whichever
// folder the sender runs in.
TEST_F(SenderFixture, DeleteAfterSendKeepsTheProgramsOwnFiles) {
    mailtest::SmtpServer server(folder.Root() + "/inbox");
    ASSERT_TRUE(server.Ready());
    WriteIni();
    struct Case {
        const char* attachment;
        bool deleted;
    };
    const Case cases[] = {
        {"HV.INI", false},
        {"libSidekit.so", false},
        {"data\\VmBoxList.xml", false},
        {"Scripts\\Main.hvs", false},
        {"Scripts\\0314093000_L001.wav", true},
        {"data\\VmSave\\100_1.vox", true},
        {"temp\\fax.pdf", true},
    };
    struct Restore {
        std::filesystem::path was = std::filesystem::current_path();
        ~Restore() { std::filesystem::current_path(was); }
    } restore;
    for (const std::string& runIn : {folder.Root(), std::string("/")}) {
        std::filesystem::current_path(runIn);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.attachment) + " run in " + runIn);
            ClearQueue();
            const std::string file = folder.WriteFile(c.attachment, "file", hvtesting::LineEnds::AsGiven);
            if (std::string(c.attachment) == "HV.INI") WriteIni();
            EmailMsgRecord row = Row("127.0.0.1", server.Port());
            row.MsgAttachment = c.attachment;
            row.MsgAttachmentDeleteAfterSend = 1;
            ASSERT_EQ(Insert(row), "");
            RunSender();
            ASSERT_EQ(server.Take().size(), 1u);
            EXPECT_EQ(std::filesystem::exists(file), !c.deleted);
            if (!c.deleted) {
                EXPECT_TRUE(Logged("is no file made for sending"));
            }
            EXPECT_TRUE(Rows().empty());
        }
    }
}

TEST_F(SenderFixture, RetriesSpentAndFiveRowsARun) {
    // Rows that fail: a row with no retries left is tried once and never
    // again; a row with no delay is due again within the same run.
    WriteIni();
    const int down = mailtest::FreePort();
    EmailMsgRecord last = Row("127.0.0.1", down);
    last.SendRetriesLeft = 0;
    ASSERT_EQ(Insert(last), "");
    RunSender();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].retries, -1);
    RunSender();
    EXPECT_EQ(Rows()[0].retries, -1) << "a spent row is never taken again";
    ClearQueue();

    EmailMsgRecord again = Row("127.0.0.1", down);
    again.SendDelayBetweenRetries = 0;
    again.SendRetriesLeft = 9;
    ASSERT_EQ(Insert(again), "");
    RunSender();
    EXPECT_EQ(Rows()[0].retries, 4) << "five cycles in one run";
    EXPECT_TRUE(hvtesting::FindLines(LogLines(), "send attempt 2").empty()) << "no second gateway, no second try";
}

TEST_F(SenderFixture, MapiRowsThroughTheLocalMailer) {
    mailtest::SmtpServer server(folder.Root() + "/inbox");
    ASSERT_TRUE(server.Ready());
    // msmtp in sendmail mode, sending to the test server.
    const std::string rc = folder.WriteFile("msmtprc",
                                            "account default\nhost 127.0.0.1\nport " + std::to_string(server.Port()) +
                                                "\nfrom ivr@example.test\nauth off\ntls off\n",
                                            hvtesting::LineEnds::AsGiven);
    ::chmod(rc.c_str(), 0600);
    const std::string downRc =
        folder.WriteFile("msmtprc-down",
                         "account default\nhost 127.0.0.1\nport " + std::to_string(mailtest::FreePort()) +
                             "\nfrom ivr@example.test\nauth off\ntls off\n",
                         hvtesting::LineEnds::AsGiven);
    ::chmod(downRc.c_str(), 0600);
    folder.WriteFile("data\\vm.wav", "RIFFvoice", hvtesting::LineEnds::AsGiven);
    const std::string mailer = "msmtp -C \"" + rc + "\" -t -i";

    struct Case {
        const char* name;
        std::string mailer;
        const char* to;
        const char* attachment;
        const char* result; // of attempt 1
        std::vector<std::string> rcpts; // what arrives; empty: nothing
    };
    const Case cases[] = {
        {"semicolons, with an attachment",
         mailer,
         "ann@example.test; bob@example.test",
         "data\\vm.wav",
         "success",
         {"ann@example.test", "bob@example.test"}},
        {"commas with blanks",
         mailer,
         "ann@example.test , bob@example.test",
         "",
         "success",
         {"ann@example.test", "bob@example.test"}},
        {"a comma inside a semicolon list is one name",
         mailer,
         "ann@example.test; Smith, John",
         "",
         "MAPI_E_UNKNOWN_RECIPIENT",
         {}},
        {"a missing attachment", mailer, "ann@example.test", "data\\nothere.wav", "MAPI_E_ATTACHMENT_NOT_FOUND", {}},
        {"no mailer on the machine", "/nonexistent/sendmail -t -i", "ann@example.test", "", "MAPI_E_LOGIN_FAILURE", {}},
        {"the mailer fails", "msmtp -C \"" + downRc + "\" -t -i", "ann@example.test", "", "MAPI_E_FAILURE", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni("[EmailSender]\nMapiMailer=" + c.mailer + "\n");
        ClearQueue();
        EmailMsgRecord row = Row("mapi", 0);
        row.ToAddress = c.to;
        row.CcAddress = "carl@example.test"; // not carried by this path
        row.MsgSubject = "Voicemail \xc3\xbc";
        row.MsgMessage = "You have a message";
        row.MsgAttachment = c.attachment;
        ASSERT_EQ(Insert(row), "");
        const auto before = LogLines().size();
        RunSender();
        const auto lines = LogLines();
        const std::vector<std::string> run(lines.begin() + static_cast<long>(before), lines.end());
        EXPECT_FALSE(hvtesting::FindLines(run, std::string("eng   send attempt 1 result = [") + c.result + "]").empty())
            << c.result;
        const auto arrived = server.Take();
        if (c.rcpts.empty()) {
            EXPECT_TRUE(arrived.empty());
            ASSERT_EQ(Rows().size(), 1u);
            EXPECT_EQ(Rows()[0].retries, 4);
            continue;
        }
        ASSERT_EQ(arrived.size(), 1u);
        const json& m = arrived[0];
        EXPECT_EQ(m["rcpt_tos"].size(), c.rcpts.size());
        for (const auto& a : c.rcpts) EXPECT_TRUE(Has(m["rcpt_tos"], a)) << a;
        EXPECT_FALSE(Has(m["rcpt_tos"], "carl@example.test"));
        EXPECT_EQ(m["headers"]["Subject"], "Voicemail \xc3\xbc");
        EXPECT_EQ(m["body"].get<std::string>().rfind("You have a message", 0), 0u);
        if (*c.attachment) {
            ASSERT_EQ(m["attachments"].size(), 1u);
            EXPECT_EQ(m["attachments"][0]["filename"], "vm.wav");
            EXPECT_EQ(Decode64(m["attachments"][0]["data"]), "RIFFvoice");
        }
        EXPECT_TRUE(Rows().empty());
    }
}

// A server that requires STARTTLS with a certificate the system's store does
// not know: without a CA file every send fails, with the certificate's reason
// in the log and the row kept; the gateway's CA file makes it go through,
// with the check still on (another CA's file fails as before).
TEST_F(SenderFixture, StartTlsWithTheGatewaysCaFile) {
    const std::string certs = folder.Root() + "/certs";
    ASSERT_TRUE(mailtest::MakeSelfSignedCertificate(certs, "server"));
    ASSERT_TRUE(mailtest::MakeSelfSignedCertificate(certs, "other"));
    mailtest::SmtpServer server(folder.Root() + "/inbox", "accept",
                                {"--tlscert", certs + "/server-cert.pem", "--tlskey", certs + "/server-key.pem"});
    ASSERT_TRUE(server.Ready());
    struct Case {
        const char* name;
        std::string settings;
        bool sent;
        const char* logLine;
    };
    const Case cases[] = {
        {"the system's store only", "", false, "the server's certificate is not trusted"},
        {"another CA", "SmtpCaFile_1=" + certs + "/other-cert.pem\n", false, "certificate"},
        {"the gateway's CA file", "SmtpCaFile_1=" + certs + "/server-cert.pem\n", true, "smtp  SendSuccesful"},
        {"gateway 2's file is gateway 2's", "SmtpCaFile_2=" + certs + "/server-cert.pem\n", false,
         "the server's certificate is not trusted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearQueue();
        WriteIni("[EmailSender]\n" + c.settings);
        ASSERT_EQ(Insert(Row("127.0.0.1", server.Port())), "");
        const auto before = LogLines().size();
        RunSender();
        const auto lines = LogLines();
        const std::vector<std::string> run(lines.begin() + static_cast<long>(before), lines.end());
        EXPECT_FALSE(hvtesting::FindLines(run, c.logLine).empty()) << c.logLine;
        const auto arrived = server.Take();
        if (c.sent) {
            ASSERT_EQ(arrived.size(), 1u);
            EXPECT_TRUE(Has(arrived[0]["rcpt_tos"], "ann@example.test"));
            EXPECT_TRUE(Rows().empty());
        } else {
            EXPECT_TRUE(arrived.empty());
            EXPECT_FALSE(hvtesting::FindLines(run, "smtp  SendFailed").empty());
            EXPECT_EQ(Rows().size(), 1u) << "the row waits for its next attempt";
        }
    }
}

// The local mailer's message carries the row's sender, or the site's
// default address for a row without one, as a bare address: no display
// name, no copies, no reply-to.
TEST_F(SenderFixture, LocalMailerMessagesHaveTheSender) {
    mailtest::SmtpServer server(folder.Root() + "/inbox");
    ASSERT_TRUE(server.Ready());
    const std::string rc = folder.WriteFile("msmtprc",
                                            "account default\nhost 127.0.0.1\nport " + std::to_string(server.Port()) +
                                                "\nfrom envelope@example.test\nauth off\ntls off\n",
                                            hvtesting::LineEnds::AsGiven);
    ::chmod(rc.c_str(), 0600);
    struct Case {
        const char* name;
        const char* returnAddress;
        const char* defaultFrom;
        const char* from;
    };
    const Case cases[] = {
        {"the row's sender", "ivr@example.test", "", "ivr@example.test"},
        {"the site's default", "", "voicemail@example.test", "voicemail@example.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearQueue();
        WriteIni("[EmailSender]\nMapiMailer=msmtp -C \"" + rc + "\" -t -i\nDefaultFromAddress=" + c.defaultFrom + "\n");
        EmailMsgRecord row = Row("MAPI", 0);
        row.ReturnAddress = c.returnAddress;
        row.ReplyAddress = "reply@example.test";
        row.CcAddress = "carl@example.test";
        ASSERT_EQ(Insert(row), "");
        RunSender();
        const auto arrived = server.Take();
        ASSERT_EQ(arrived.size(), 1u);
        EXPECT_EQ(arrived[0]["headers"]["From"], c.from);
        EXPECT_FALSE(arrived[0]["headers"].contains("Reply-To"));
        EXPECT_FALSE(arrived[0]["headers"].contains("Cc"));
    }
}

TEST(MapiErrorText, NamesOfTheCodes) {
    using emailsender::EmailSender;
    EXPECT_EQ(EmailSender::MapiErrorText(0), "SUCCESS_SUCCESS");
    EXPECT_EQ(EmailSender::MapiErrorText(6), "MAPI_E_BLK_TOO_SMALL");
    EXPECT_EQ(EmailSender::MapiErrorText(7), "Unknown Error");
    EXPECT_EQ(EmailSender::MapiErrorText(26), "MAPI_E_NOT_SUPPORTED");
    EXPECT_EQ(EmailSender::MapiErrorText(27), "Unknown Error");
    EXPECT_EQ(EmailSender::MapiErrorText(-1), "Unknown Error");
}

TEST_F(SenderFixture, TheProgramSendsFiveRowsARunAndRunsOnce) {
    clock.reset(); // the program reads the real clock
    mailtest::SmtpServer server(folder.Root() + "/inbox");
    ASSERT_TRUE(server.Ready());
    WriteIni();
    for (int i = 0; i < 7; ++i) {
        EmailMsgRecord row = Row("127.0.0.1", server.Port());
        row.MsgSubject = "row " + std::to_string(i);
        ASSERT_EQ(Insert(row), "");
    }
    // Another instance holds the lock: this one ends at once.
    hvcommon::EnsureFolder(folder.Path("temp"));
    const int fd = ::open(folder.Path("temp\\HvEmailSender.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    int code = -1;
    hvtesting::RunToEnd({HVEMAILSENDER_PATH}, code);
    EXPECT_EQ(code, 0);
    hvtesting::RunToEnd({HVEMAILSENDER_PATH, "NODUPCHK"}, code); // the word counts only as written
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Rows().size(), 7u);
    EXPECT_TRUE(server.Take().empty());
    const double today = hvcommon::Clock::Now();
    EXPECT_TRUE(hvtesting::ReadTraceLog(today, "es.txt").empty()) << "a second instance writes nothing";

    // "nodupchk" skips the check: five rows go, two wait for the next run.
    hvtesting::RunToEnd({HVEMAILSENDER_PATH, "nodupchk"}, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(server.Take().size(), 5u);
    EXPECT_EQ(Rows().size(), 2u);
    ::close(fd);
    hvtesting::RunToEnd({HVEMAILSENDER_PATH}, code);
    EXPECT_EQ(server.Take().size(), 2u);
    EXPECT_TRUE(Rows().empty());
    const auto lines = hvtesting::ReadTraceLog(hvcommon::Clock::Now(), "es.txt");
    EXPECT_EQ(hvtesting::FindLines(lines, "eng   prog start ").size(), 2u);
    EXPECT_EQ(hvtesting::FindLines(lines, "eng   prog end   ").size(), 2u);
}

} // namespace
