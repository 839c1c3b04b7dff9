// The far end over the socket: hvphone runs a script against a switch whose
// line is answered by a small control loop on the board calls.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include <hvaudio/Wav.h>

#include "SimTestUtil.h"

extern char** environ;

using namespace vbtest;

namespace {

int RunPhone(const std::vector<std::string>& args, const std::string& outFile) {
    std::vector<std::string> all = {HVPHONE_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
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
