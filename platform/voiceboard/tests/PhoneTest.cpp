// The far end over the socket: hvphone runs a script against a switch whose
// line is answered by a small control loop on the board calls.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include <hvaudio/Wav.h>

#include "SimTestUtil.h"
#include <hvbase/LocalSocket.h>
#include <hvtesting/LineSockets.h>
#include <voiceboard/FarEnd.h>

extern char** environ;

using namespace vbtest;

namespace {

// Runs hvphone (in folder cwd when given) with its output in outFile.
int RunPhone(const std::vector<std::string>& args, const std::string& outFile, const std::string& cwd = "") {
    std::vector<std::string> all = {HVPHONE_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, HVPHONE_PATH, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Answers on the second ring, plays the prompt after the answer and after
// each "5", hangs up when the caller does.
void Control(int ch, const std::string& prompt, std::atomic<bool>& stop) {
    int fh = -1;
    auto play = [&] {
        if (fh >= 0) dx_fileclose(fh);
        fh = dx_fileopen(prompt.c_str(), DX_O_RDONLY, 0);
        static DX_IOTT iott{};
        iott.io_type = IO_DEV | IO_EOT;
        iott.io_fhandle = fh;
        iott.io_length = -1;
        DX_XPB xpb{FILE_FORMAT_WAVE, 0, 0, 0};
        dx_playiottdata(ch, &iott, nullptr, &xpb, EV_ASYNC);
    };
    int rings = 0;
    while (!stop) {
        if (sr_waitevt(50) != 0) continue;
        if (sr_getevtdev(0) != ch) continue;
        long type = sr_getevttype(0);
        auto* d = static_cast<DX_CST*>(sr_getevtdatap(0));
        if (type == TDX_CST && d->cst_event == DE_RINGS && ++rings == 2) dx_sethook(ch, DX_OFFHOOK, EV_ASYNC);
        if (type == TDX_SETHOOK && d->cst_event == DX_OFFHOOK) play();
        if (type == TDX_CST && d->cst_event == DE_DIGITS && d->cst_data == '5') {
            dx_stopch(ch, EV_ASYNC);
            play();
        }
        if (type == TDX_CST && d->cst_event == DE_LCOF) dx_sethook(ch, DX_ONHOOK, EV_ASYNC);
    }
    if (fh >= 0) dx_fileclose(fh);
}

} // namespace

TEST(Phone, ScriptDrivesACallOverTheSocketAndFailsAMissedExpectation) {
    char tmpl[] = "/tmp/vbphoneXXXXXX";
    std::string home = mkdtemp(tmpl);
    {
        std::ofstream ini(home + "/HV.INI", std::ios::binary);
        ini << "[SimulatedBoard]\r\nTimeScale=0.01\r\nSocket=hvboard.sock\r\n";
    }
    voiceboard::sim::Config c = voiceboard::sim::LoadConfig(home);
    voiceboard::sim::Switch& sw = voiceboard::sim::Switch::Restart(c);
    ASSERT_NE(sw.SocketPath(), "");
    struct stat st {};
    ASSERT_EQ(stat(sw.SocketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string prompt = home + "/hello.wav";
    {
        hvaudio::Format f;
        std::vector<uint8_t> data = Pattern(2000);
        std::vector<uint8_t> file = hvaudio::WavHeader(f, static_cast<uint32_t>(data.size()));
        file.insert(file.end(), data.begin(), data.end());
        WriteFile(prompt, file);
    }
    int ch = dx_open("dxxxB1C1", 0);
    std::atomic<bool> stop{false};
    std::thread control(Control, ch, prompt, std::ref(stop));

    std::string script = home + "/call.txt";
    {
        std::ofstream s(script);
        s << "# a caller keys 5 and hears the prompt again\n"
             "call dxxxB1C1 --ani 5551234 --name \"Test Caller\" --rings 5\n"
             "expect ringing --within 5\n"
             "expect connected --within 5\n"
             "expect play-start hello.wav --within 5\n"
             "expect play-end --within 5\n"
             "digits dxxxB1C1 5\n"
             "expect play-start hello.wav --within 5\n"
             "hangup dxxxB1C1\n"
             "expect onhook --within 5\n";
    }
    std::string out = home + "/out.txt";
    EXPECT_EQ(RunPhone({"--home", home, "run", script}, out), 0);
    std::string text;
    for (uint8_t b : ReadAll(out)) text += static_cast<char>(b);
    EXPECT_NE(text.find("\"event\":\"play-start\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"channel\":\"dxxxB1C1\""), std::string::npos) << text;

    EXPECT_EQ(RunPhone({"--home", home, "lines"}, out), 0);
    text.clear();
    for (uint8_t b : ReadAll(out)) text += static_cast<char>(b);
    EXPECT_NE(text.find("\"channel\":\"dxxxB1C4\""), std::string::npos) << text;

    {
        std::ofstream s(script);
        s << "expect connected --within 0.2\n";
    }
    EXPECT_EQ(RunPhone({"--home", home, "run", script}, out), 1);

    stop = true;
    control.join();
    voiceboard::sim::Switch::Shutdown();
    std::filesystem::remove_all(home);
}

namespace {

using nlohmann::json;

std::string Slurp(const std::string& path) {
    std::string text;
    for (uint8_t b : ReadAll(path)) text += static_cast<char>(b);
    return text;
}

// A program folder whose switch serves its far end on a socket.
class FarEnd : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vbfarXXXXXX";
        home = mkdtemp(tmpl);
        std::ofstream(home + "/HV.INI", std::ios::binary)
            << "[SimulatedBoard]\r\nTimeScale=0.01\r\nSocket=hvboard.sock\r\n";
        sw = &voiceboard::sim::Switch::Restart(voiceboard::sim::LoadConfig(home));
        ASSERT_NE(sw->SocketPath(), "");
    }
    void TearDown() override {
        voiceboard::sim::Switch::Shutdown();
        std::filesystem::remove_all(home);
    }
    std::string home;
    voiceboard::sim::Switch* sw = nullptr;
};

TEST_F(FarEnd, WrongFieldsAreAnsweredWithAnErrorAndTheConnectionKeepsServing) {
    struct Case {
        const char* line;
        const char* error; // part of the error text
    };
    const std::vector<Case> cases = {
        {R"(not json)", "not a JSON object"},
        {R"([1,2])", "not a JSON object"},
        {R"({})", "\"cmd\" must be a text"},
        {R"({"cmd":1})", "\"cmd\" must be a text"},
        {R"({"cmd":"d\u00e9"})", "unknown command d\u00e9"},
        {R"({"cmd":"hangup","channel":5})", "\"channel\" must be a text"},
        {R"({"cmd":"call","channel":"dxxxB1C1","rings":"x"})", "\"rings\" must be a whole number"},
        {R"({"cmd":"call","channel":"dxxxB1C1","rings":1e20})", "\"rings\" must be a whole number"},
        {R"({"cmd":"call","channel":"dxxxB1C1","rings":2.5})", "\"rings\" must be a whole number"},
        {R"({"cmd":"call","channel":"dxxxB1C1","rings":-1})", "\"rings\" must be a whole number"},
        {R"({"cmd":"call","channel":"dxxxB1C1","ani":["5"]})", "\"ani\" must be a text"},
        {R"({"cmd":"call","channel":"dxxxB1C1","keep":2})", "\"keep\" must be a whole number"},
        {R"({"cmd":"call","channel":"dxxxB9C9","keep":1})", "no such line dxxxB9C9"},
        {R"({"cmd":"digits","channel":"dxxxB1C1","keys":["1"]})", "\"keys\" must be a text"},
        {R"({"cmd":"digits","channel":"dxxxB1C1","keys":"\u0100"})", "outside the 8-bit range"},
        {R"({"cmd":"wait","within":"x"})", "\"within\" must be a number"},
        {R"({"cmd":"wait","within":1e300})", "\"within\" must be a number"},
        {R"({"cmd":"wait","after":-1})", "\"after\" must be a whole number"},
        {R"({"cmd":"wait","event":7})", "\"event\" must be a text"},
        {R"({"cmd":"silence","channel":"dxxxB1C1","seconds":"x"})", "\"seconds\" must be a number"},
        {R"({"cmd":"silence","channel":"dxxxB1C1","seconds":-2})", "\"seconds\" must be a number"},
        {R"({"cmd":"tone","channel":"dxxxB1C1","frequency":1e12})", "\"frequency\" must be a whole number"},
        {R"({"cmd":"answer-next","channel":"dxxxB1C1","how":"person","after":"x"})", "\"after\" must be a number"},
        {R"({"cmd":"answer-next","channel":"dxxxB1C1","how":"nobody"})", "unknown answer nobody"},
        {R"({"cmd":"watch","after":-1})", "\"after\" must be a whole number"},
        {R"({"cmd":"watch","after":"x"})", "\"after\" must be a whole number"},
        {R"({"cmd":"send","channel":"dxxxB1C1","file":"hello.wav"})", "must be an absolute path"},
        {R"({"cmd":"save","channel":"dxxxB1C1","file":"../HV.INI"})", "must be an absolute path"},
        {R"({"cmd":"save","channel":"dxxxB1C1","file":false})", "\"file\" must be a text"},
    };
    hvtesting::LineLink link(sw->SocketPath());
    for (const Case& c : cases) {
        std::string reply = link.Ask(c.line);
        json r = json::parse(reply, nullptr, false);
        ASSERT_TRUE(r.is_object()) << c.line << " => " << reply;
        EXPECT_EQ(r.value("ok", true), false) << c.line << " => " << reply;
        EXPECT_NE(r.value("error", "").find(c.error), std::string::npos) << c.line << " => " << reply;
        // The same handling without a socket, as a fuzz target calls it.
        EXPECT_EQ(voiceboard::sim::HandleFarEndLine(*sw, c.line), reply) << c.line;
    }
    // Still serving, on this connection and on a new one.
    EXPECT_EQ(json::parse(link.Ask(R"({"cmd":"mark"})"), nullptr, false).value("ok", false), true);
    hvtesting::LineLink other(sw->SocketPath());
    EXPECT_EQ(json::parse(other.Ask(R"({"cmd":"lines"})"), nullptr, false).value("ok", false), true);
}

// hvphone's call sends the caller-id message it is given: the line reads
// the frame and its items after the first ring; a frame it does not know
// is refused. The switch's clock stands between the rings, so the unanswered
// caller is still there when the items are read, however slow the machine.
TEST_F(FarEnd, HvphoneCallsWithTheCallerIdMessageItIsGiven) {
    voiceboard::sim::Config manual = sw->config();
    manual.manualTime = true;
    sw = &voiceboard::sim::Switch::Restart(manual);
    ASSERT_NE(sw->SocketPath(), "");
    const int ch = dx_open("dxxxB1C1", 0);
    ASSERT_GT(ch, 0);
    const std::string out = home + "/out.txt";
    ASSERT_EQ(RunPhone({"--home",
                        home,
                        "call",
                        "dxxxB1C1",
                        "--ani",
                        "5551234",
                        "--name",
                        "JONES",
                        "--rings",
                        "3",
                        "--cid-datetime",
                        "12150930",
                        "--cid-redirect",
                        "1",
                        "--cid-qualifier",
                        "L",
                        "--cid-calltype",
                        "2",
                        "--cid-netmsg",
                        "MSG WAITING"},
                       out),
              0)
        << Slurp(out);
    // Each step of the clock queues its events before Advance returns: the
    // first ring (and the message after it), then the second.
    int rings = 0;
    for (double step : {0.1, 6.5}) {
        ASSERT_EQ(sw->Advance(step), "");
        while (sr_waitevt(0) == 0)
            if (sr_getevtdev(0) == ch && sr_getevttype(0) == TDX_CST &&
                static_cast<DX_CST*>(sr_getevtdatap(0))->cst_event == DE_RINGS)
                ++rings;
    }
    ASSERT_EQ(rings, 2);
    auto item = [&](int id) {
        unsigned char buf[1000] = {0};
        if (dx_gtextcallid(ch, id, buf) != 0) return std::string("<fail>");
        return std::string(reinterpret_cast<char*>(buf));
    };
    EXPECT_EQ(static_cast<unsigned char>(item(CLIDINFO_FRAMETYPE)[0]), CLASSFRAME_MDM);
    EXPECT_EQ(item(MCLASS_DATETIME), "12150930");
    EXPECT_EQ(item(MCLASS_DN), "5551234");
    EXPECT_EQ(item(MCLASS_NAME), "JONES");
    EXPECT_EQ(item(MCLASS_REDIRECT), "1");
    EXPECT_EQ(item(MCLASS_QUALIFIER), "L");
    EXPECT_EQ(item(CLIP_CALLTYPE), "2");
    EXPECT_EQ(item(CLIP_NETMSG), "MSG WAITING");
    EXPECT_EQ(item(MCLASS_ABSENCE1), "<fail>");
    ASSERT_EQ(sw->HangUp("dxxxB1C1"), "");

    EXPECT_EQ(RunPhone({"--home", home, "call", "dxxxB1C2", "--cid-frame", "fsk"}, out), 1);
    EXPECT_NE(Slurp(out).find("unknown caller-id frame fsk"), std::string::npos) << Slurp(out);
    EXPECT_EQ(RunPhone({"--home", home, "call", "dxxxB1C2", "--withheld", "secret"}, out), 1);
    EXPECT_NE(Slurp(out).find("unknown reason for a withheld number secret"), std::string::npos) << Slurp(out);
    dx_close(ch);
}

TEST_F(FarEnd, ConnectionsAreClosedAndTheirThreadsEndWhenClientsLeave) {
    // Before any connection: the switch's own threads and descriptors.
    const size_t fds = hvtesting::CountEntries("/proc/self/fd"), tasks = hvtesting::CountEntries("/proc/self/task");
    auto settled = [&] {
        for (int i = 0; i < 1000; ++i) {
            if (hvtesting::CountEntries("/proc/self/fd") == fds && hvtesting::CountEntries("/proc/self/task") == tasks)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    for (int i = 0; i < 1000; ++i) {
        hvtesting::LineLink link(sw->SocketPath());
        if (i % 10 == 0)
            ASSERT_TRUE(link.Send(R"({"cmd":"watch","channel":"dxxxB1C1"})")); // left while it streams
        else
            ASSERT_NE(link.Ask(R"({"cmd":"mark"})"), "") << "connection " << i;
    }
    EXPECT_TRUE(settled()) << hvtesting::CountEntries("/proc/self/fd") << " descriptors (from " << fds << "), "
                           << hvtesting::CountEntries("/proc/self/task") << " threads (from " << tasks << ")";
    hvtesting::LineLink after(sw->SocketPath());
    EXPECT_EQ(json::parse(after.Ask(R"({"cmd":"mark"})"), nullptr, false).value("ok", false), true);
}

TEST_F(FarEnd, EightBitTextCrossesTheLinkByteForByte) {
    // A prompt whose name is in the system's 8-bit code page, not UTF-8.
    std::string prompt = home + "/h\xE9llo.wav";
    {
        hvaudio::Format f;
        std::vector<uint8_t> data = Pattern(2000);
        std::vector<uint8_t> file = hvaudio::WavHeader(f, static_cast<uint32_t>(data.size()));
        file.insert(file.end(), data.begin(), data.end());
        WriteFile(prompt, file);
    }
    int ch = dx_open("dxxxB1C1", 0);
    std::atomic<bool> stop{false};
    std::thread control(Control, ch, prompt, std::ref(stop));
    std::string script = home + "/call.txt";
    std::ofstream(script) << "call dxxxB1C1 --ani \"55\xE9"
                             "1\" --name \"Andr\xE9\" --rings 5\n"
                             "expect play-start \"h\xE9llo\" --within 5\n"
                             "send dxxxB1C1 \""
                          << prompt
                          << "\"\n"
                             "hangup dxxxB1C1\n"
                             "expect onhook --within 5\n";
    std::string out = home + "/out.txt";
    EXPECT_EQ(RunPhone({"--home", home, "run", script}, out), 0) << Slurp(out);
    // Printed as the link carries it: the byte E9 as the character U+00E9.
    EXPECT_NE(Slurp(out).find("\"file\":\"" + voiceboard::sim::BytesToLinkText(prompt) + "\""), std::string::npos)
        << Slurp(out);
    stop = true;
    control.join();

    // The board dials an 8-bit number: the call log and the event carry it.
    int ch2 = dx_open("dxxxB1C2", 0);
    Evt e;
    ASSERT_EQ(dx_sethook(ch2, DX_OFFHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch2, TDX_SETHOOK, e));
    ASSERT_EQ(dx_dial(ch2,
                      "55\xE9"
                      "1",
                      nullptr, EV_ASYNC),
              0);
    ASSERT_TRUE(WaitFor(ch2, TDX_DIAL, e));
    hvtesting::LineLink link(sw->SocketPath());
    json dial =
        json::parse(link.Ask(R"({"cmd":"wait","channel":"dxxxB1C2","event":"dial","within":5})"), nullptr, false);
    std::string bytes;
    ASSERT_TRUE(dial.is_object() && dial.value("ok", false)) << dial;
    EXPECT_TRUE(voiceboard::sim::LinkTextToBytes(dial.value("digits", ""), bytes));
    EXPECT_EQ(bytes,
              "55\xE9"
              "1");
    json calls = json::parse(link.Ask(R"({"cmd":"calls"})"), nullptr, false);
    ASSERT_TRUE(calls.is_object() && calls.contains("calls")) << calls;
    bool found = false;
    for (const json& c : calls["calls"])
        if (c.value("channel", "") == "dxxxB1C2")
            found = voiceboard::sim::LinkTextToBytes(c.value("number", ""), bytes) &&
                bytes ==
                    "55\xE9"
                    "1";
    EXPECT_TRUE(found) << calls;
    ASSERT_EQ(dx_sethook(ch2, DX_ONHOOK, EV_ASYNC), 0);
    ASSERT_TRUE(WaitFor(ch2, TDX_SETHOOK, e));
}

TEST_F(FarEnd, SaveWritesOnlyNewFilesOrItsOwnAndSendReadsOnlyBoundedRegularFiles) {
    const std::string work = home + "/work", out = home + "/out.txt";
    std::filesystem::create_directories(work);
    const std::string ini = Slurp(home + "/HV.INI");
    auto phone = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home});
        return RunPhone(args, out, work);
    };
    auto save = [&](const std::string& file) { return phone({"watch", "dxxxB1C1", "--seconds", "0", "--save", file}); };

    // A relative name is the caller's: the file appears in hvphone's folder;
    // the switch replaces a file that it saved itself.
    ASSERT_EQ(save("heard.wav"), 0) << Slurp(out);
    EXPECT_EQ(Slurp(work + "/heard.wav").substr(0, 4), "RIFF");
    EXPECT_EQ(save("heard.wav"), 0) << Slurp(out);

    // Anything else stays as it is.
    std::ofstream(work + "/other.wav") << "RIFF of someone else";
    std::ofstream(work + "/target.txt") << "kept";
    std::filesystem::create_symlink(work + "/target.txt", work + "/link.wav");
    for (const char* file : {"../HV.INI", "other.wav", "link.wav"}) {
        EXPECT_EQ(save(file), 1) << file;
        EXPECT_NE(Slurp(out).find("will not overwrite"), std::string::npos) << file << ": " << Slurp(out);
    }
    EXPECT_EQ(Slurp(home + "/HV.INI"), ini);
    EXPECT_EQ(Slurp(work + "/other.wav"), "RIFF of someone else");
    EXPECT_EQ(Slurp(work + "/target.txt"), "kept");
    EXPECT_EQ(hvtesting::CountEntries(work.c_str()), 4u) << "no temporary file is left behind";

    // Send reads a regular file of bounded size, found from hvphone's folder.
    ASSERT_EQ(mkfifo((work + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(truncate((work + "/big.wav").c_str(), 0), -1);
    std::ofstream(work + "/big.wav").close();
    ASSERT_EQ(truncate((work + "/big.wav").c_str(), voiceboard::sim::kMaxSendFileBytes + 1), 0);
    struct Case {
        std::string file;
        int rc;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"heard.wav", 0, "\"ok\":true"},     {"/dev/zero", 1, "not a regular file"}, {"fifo", 1, "not a regular file"},
        {"big.wav", 1, "larger than 16 MB"}, {"missing.wav", 1, "No such file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phone({"send", "dxxxB1C1", c.file}), c.rc) << c.file;
        EXPECT_NE(Slurp(out).find(c.says), std::string::npos) << c.file << ": " << Slurp(out);
    }
}

TEST(Phone, HomeMustBeAProgramFolderAndNothingIsMadeThere) {
    char tmpl[] = "/tmp/vbhomeXXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string out = dir + ".out";
    std::string empty = dir + "/empty", lower = dir + "/lower";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(lower);
    EXPECT_EQ(RunPhone({"--home", empty, "lines"}, out), 2);
    EXPECT_EQ(hvtesting::CountEntries(empty.c_str()), 0u);
    // HV.INI in any case makes a program folder; with nobody serving it the
    // call fails, and the client still makes nothing there.
    std::ofstream(lower + "/hv.ini") << "[SimulatedBoard]\r\nSocket=hvboard.sock\r\n";
    EXPECT_EQ(RunPhone({"--home", lower, "lines"}, out), 1);
    EXPECT_NE(Slurp(out).find("No program serves"), std::string::npos) << Slurp(out);
    EXPECT_EQ(hvtesting::CountEntries(lower.c_str()), 1u);
    std::filesystem::remove_all(dir);
    std::filesystem::remove(out);
}

TEST(FarEndSettings, TheSocketSettingIsAPlainFileNameAndNoOtherFileIsReplaced) {
    char tmpl[] = "/tmp/vbsetXXXXXX";
    std::string home = mkdtemp(tmpl);
    std::filesystem::create_directories(home + "/data");
    std::ofstream(home + "/data/Config.xml") << "<config/>";
    struct Case {
        const char* value;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"hv.sock", "hv.sock"}, {"0", ""},  {"../data/Config.xml", ""}, {"/tmp/x.sock", ""},
        {"sub/x.sock", ""},     {"..", ""}, {"..\\HV.INI", ""},
    };
    for (const Case& c : cases) {
        std::ofstream(home + "/HV.INI", std::ios::binary) << "[SimulatedBoard]\r\nSocket=" << c.value << "\r\n";
        EXPECT_EQ(voiceboard::sim::LoadConfig(home).socketName, c.name) << c.value;
    }
    // Given directly, such a name gets no server either.
    voiceboard::sim::Config config = hvtesting::PacedSwitch();
    config.programFolder = home;
    config.socketName = "../../data/Config.xml";
    EXPECT_EQ(voiceboard::sim::Switch::Restart(config).SocketPath(), "");
    // A file that is not a socket where the socket would go is left alone.
    std::string folder = hvbase::SocketFolder(home);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/hvboard.sock") << "not a socket";
    config.socketName = "hvboard.sock";
    EXPECT_EQ(voiceboard::sim::Switch::Restart(config).SocketPath(), "");
    voiceboard::sim::Switch::Shutdown();
    EXPECT_EQ(Slurp(home + "/data/Config.xml"), "<config/>");
    EXPECT_EQ(Slurp(folder + "/hvboard.sock"), "not a socket");
    std::filesystem::remove_all(home);
}

} // namespace
