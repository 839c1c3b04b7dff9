// Whole voicemail calls on the simulated switch through the real control, on
// the switch's manual time, with the starter folder's voicemail role scripts,
// their spoken prompts and the script host: a caller leaves a message that is
// delivered as its box asks, the far end of the delivery call the dialler
// places hears it (and the far end of a Phone Message module's call its
// message), a box owner logs in and hears it, wrong PINs lock the box, and a
// box the voicemail manager's save code adds while the engine runs takes a
// message within about a second.
#include "CallOnSwitchFixture.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include <hvaudio/Wav.h>
#include <hvcommon/EmailQueue.h>
#include <hvcommon/VmBoxList.h>

using namespace engine;

namespace vmcall {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Column(const std::string& fsPath, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fsPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* v = sqlite3_column_text(st, 0);
                out.push_back(v ? reinterpret_cast<const char*>(v) : "");
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

void CopyTree(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The audio of a WAV file as 16-bit samples (none when it is no WAV file we
// read).
std::vector<std::int16_t> WavAudio(const std::string& fsPath) {
    std::ifstream in(fsPath, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto wav = hvaudio::ParseWav(bytes);
    std::vector<std::int16_t> out;
    if (!wav.ok()) return out;
    hvaudio::AdpcmState state;
    hvaudio::Decode(wav.value().format, bytes.data() + wav.value().dataOffset, wav.value().dataLength, out, state);
    return out;
}

// Whether `heard` holds the whole of `audio` as one run, each sample within
// the step of an 8-bit play of it (the control plays 16-bit files at 8 bits).
bool HoldsAudio(const std::vector<std::int16_t>& heard, const std::vector<std::int16_t>& audio) {
    if (audio.empty() || heard.size() < audio.size()) return false;
    for (std::size_t at = 0; at + audio.size() <= heard.size(); ++at) {
        std::size_t i = 0;
        while (i < audio.size() && std::abs(heard[at + i] - audio[i]) < 256) ++i;
        if (i == audio.size()) return true;
    }
    return false;
}

hvcommon::VmbRecord Box(const std::string& id) {
    hvcommon::VmbRecord b;
    b.Id = id;
    b.Pin = "7391";
    b.Name = "Box " + id;
    b.Ext = "2" + id;
    return b;
}

class VoicemailCall : public enginetest::CallOnSwitchTest {
protected:
    // The starter folder's voicemail scripts and prompts, a script whose
    // first module leads to `destination`, and the engine on it.
    void StartWith(const std::string& destination, const std::vector<hvcommon::VmbRecord>& boxes,
                   const std::string& extraIni = "", const std::string& channelRv = "",
                   const std::string& extraModules = "") {
        CopyTree(hvtesting::TempProgramFolder::SourceDir() + "/dist/system/vm", folder.Path("system\\vm"));
        CopyTree(std::string(HV_BIN_DIR_PATH) + "/system/vm/voice", folder.Path("system\\vm\\voice"));
        CopyTree(std::string(HV_BIN_DIR_PATH) + "/system/voice", folder.Path("system\\voice"));
        fs::create_directories(folder.Path("Scripts\\voice"));
        fs::copy_file(folder.Path("system\\vm\\voice\\VmGoodbye.wav"), folder.Path("Scripts\\voice\\Hello.wav"));
        folder.WriteFile("Scripts\\Main.hvs",
                         "Version=5.0\r\nStartModule=Start\r\n\r\n[Start]\r\nType=Play\r\n"
                         "PlayFile1=Hello.wav\r\nReplay=0,0\r\non {EV_PLAY_FINISHED} goto [" +
                             destination + "]\r\nPosition=10,10\r\n" + extraModules);
        hvcommon::VmBoxList list;
        list.SetUBound(hvcommon::VmBoxList::kInitialUpperBound);
        for (std::size_t i = 0; i < boxes.size(); ++i) list.VmbLoadArray[i + 1] = boxes[i];
        ASSERT_EQ(list.VmbLoadArraySaveXML(), hvcommon::VmSaveResult::Saved);
        std::ifstream in(hvtesting::TempProgramFolder::SourceDir() + "/dist/HV.INI", std::ios::binary);
        std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ini = ini.substr(ini.find("[Voicemail]"));
        ini = ini.substr(0, ini.find("[HvVmMgr]"));
        ini.insert(ini.find('\n') + 1, voicemailKeys);
        StartEngine("<Config><Channels><Channel><Name>dxxxB1C1</Name><Script>Scripts\\Main.hvs</Script>"
                    "<RingsBeforeAnswer>2</RingsBeforeAnswer><RV>" +
                        channelRv + "</RV></Channel>" + moreChannels + "</Channels></Config>",
                    ini + "[VBScript]\nShellHandler=" + HVSCRIPT_PATH + "\n" + extraIni);
        line = LineOf("dxxxB1C1");
        ASSERT_GT(line, 0);
        ASSERT_TRUE(RunUntil([&] { return Waiting() && engine->timerLib.LineTimer[line].eventCode <= 0; }, 10));
    }
    bool Waiting() { return DeviceOf(line).sStateDisplayed == "Waiting for a call..."; }
    // Steps with the due-dial timer ticking each second of the switch.
    bool RunDialling(const std::function<bool()>& done, double seconds) {
        return RunUntil(
            [&] {
                if (Steps() % 100 == 0) {
                    frm->timerStartDueDials_Timer();
                    Settle();
                }
                return done();
            },
            seconds);
    }
    void Call(const std::string& ani) { PhoneOk({"call", "dxxxB1C1", "--ani", ani, "--rings", "3"}); }
    // Steps until a prompt of the line has started playing (its name in the
    // play's start line) after the mark.
    bool UntilPlaying(const std::string& prompt, std::size_t mark, double seconds = 30) {
        return RunUntil(
            [&] {
                for (const auto& l : LineTrace(line, mark))
                    if ((l.find("Playing (") != std::string::npos || l.find("play  list [") != std::string::npos) &&
                        l.find(prompt) != std::string::npos)
                        return true;
                return false;
            },
            seconds);
    }
    void Keys(const std::string& keys) { ASSERT_EQ(sw->SendDigits("dxxxB1C1", keys), ""); }
    std::vector<std::string> Messages(const std::string& box) {
        std::vector<std::string> out;
        for (const auto& f : fs::directory_iterator(folder.Path("data\\VmSave")))
            if (f.path().filename().string().rfind(box + "_", 0) == 0) out.push_back(f.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Leaves a message of a few seconds of tone and ends it with the key.
    void LeaveMessage(std::size_t mark) {
        ASSERT_TRUE(RunUntilLogged("RecSoundStart [", 40, mark)) << Joined(LineTrace(line, mark));
        ASSERT_EQ(sw->SendTone("dxxxB1C1", 440, 3), "");
        RunFor(3.5);
        Keys("#");
    }

    std::int32_t line = 0;
    // Keys added to [Voicemail], and channels after dxxxB1C1, for StartWith.
    std::string voicemailKeys, moreChannels;
};

// A caller leaves a message in a box that asks for a copy, a phone forward,
// a pager call, an e-mail and the lamp: the greeting plays, the message is
// recorded under the name of a new message, the role script hands it to the
// engine, each delivery step is queued, and the caller hears the goodbye.
TEST_F(VoicemailCall, AMessageLeftInABoxIsDeliveredAsTheBoxAsks) {
    hvcommon::VmbRecord b = Box("100");
    b.CopyTo = "101";
    b.PhoneForward = "5550100";
    b.PagerNumber = "5550199";
    b.EmailForward = "owner@example.com";
    StartWith("Voicemail Box 100", {b, Box("101")},
              "[PBX]\nMsgLampOnTrigger=ALLNEW\nDialMsgLampOnPrefix=*8\nDialMsgLampOnSuffix=#\n");
    const std::size_t mark = Mark();
    Call("5551234");
    ASSERT_TRUE(UntilPlaying("VmLeaveMsgIntro.wav", mark)) << Joined(LineTrace(line, mark));
    LeaveMessage(mark);
    ASSERT_TRUE(RunUntilLogged("vm    frwrd vmb 100 end", 60, mark)) << Joined(LineTrace(line, mark));
    ASSERT_TRUE(UntilPlaying("VmMessageSaved.wav", mark)) << Joined(LineTrace(line, mark));
    ASSERT_TRUE(RunUntil([&] { return Waiting() && engine->lineState[line].iHvsIdx == 0; }, 30));

    const auto own = Messages("100");
    ASSERT_EQ(own.size(), 1u) << Joined(own);
    EXPECT_TRUE(std::regex_match(own[0], std::regex("100_0314\\d{6}_1_" + std::to_string(line) + "_5551234_\\.wav")))
        << own[0];
    EXPECT_GT(fs::file_size(folder.Path("data\\VmSave\\" + own[0])), 8000u);
    ASSERT_EQ(Messages("101").size(), 1u);
    EXPECT_EQ(Messages("101")[0].substr(3), own[0].substr(3));

    const std::string queue = folder.Path("data\\OutDialQue.mdb");
    EXPECT_EQ(Column(queue, "SELECT PhoneNumber || ' ' || Script FROM CallQue ORDER BY ID"),
              (std::vector<std::string>{"5550100 NEWEST_VOICEMAIL_MESSAGE:100", "5550199 DIAL_PAGER_NUMERIC",
                                        "*82100# MSGLAMP"}));
    const auto mail =
        Column(hvcommon::EmailQueue::DatabasePath(), "SELECT ToAddress || '|' || MsgAttachment FROM MsgQue");
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0].substr(0, 18), "owner@example.com|");
    EXPECT_EQ(fs::path(hvcommon::ToFsPath(mail[0].substr(18))).filename(), own[0]);
    const auto trace = LineTrace(line, mark);
    for (const char* part :
         {"cl    Vm_Event ", "vm    frwrd vmb start", "vm    copy ", "vm    frwrd phone: 5550100",
          "Send pager message to number: 5550199", "email to owner@example.com (wav attached)", "vm    msglamp_on ok"})
        EXPECT_FALSE(hvtesting::FindLines(trace, part).empty()) << part << "\n" << Joined(trace);
}

// The box's owner logs in with the box number and the PIN and hears the
// message, which is kept as a saved one; then no more messages.
TEST_F(VoicemailCall, TheOwnerLogsInAndHearsTheMessage) {
    StartWith("Voicemail Retrieve", {Box("100")});
    fs::copy_file(folder.Path("system\\vm\\voice\\VmDeliverIntro.wav"),
                  folder.Path("data\\VmSave\\100_0314091500_1_1_5550000_.wav"));
    const std::size_t mark = Mark();
    Call("5552222");
    ASSERT_TRUE(UntilPlaying("VmLoginBox.wav", mark)) << Joined(LineTrace(line, mark));
    Keys("100#");
    ASSERT_TRUE(UntilPlaying("VmLoginPin.wav", mark)) << Joined(LineTrace(line, mark));
    Keys("7391#");
    ASSERT_TRUE(UntilPlaying("100_0314091500_0_1_5550000_.wav", mark, 60)) << Joined(LineTrace(line, mark));
    ASSERT_TRUE(UntilPlaying("VmNoMoreMessages.wav", mark, 60)) << Joined(LineTrace(line, mark));
    EXPECT_EQ(Messages("100"), (std::vector<std::string>{"100_0314091500_0_1_5550000_.wav"}));
    const auto trace = LineTrace(line, mark);
    EXPECT_FALSE(hvtesting::FindLines(trace, "cl    Vm_PinCheck 100 => OK").empty()) << Joined(trace);
    // The voicemail's own lines never show the PIN.
    for (const std::string& l : Trace()) {
        if (l.find("cl    ") != std::string::npos || l.find("vm    ") != std::string::npos) {
            EXPECT_EQ(l.find("7391"), std::string::npos) << l;
        }
    }
}

// Three wrong PINs in a row lock the box: the caller hears so and the call
// ends (that the lock outlasts the call is the PIN check's own test).
TEST_F(VoicemailCall, WrongPinsLockTheBox) {
    StartWith("Voicemail Retrieve", {Box("100")});
    const std::size_t mark = Mark();
    Call("5553333");
    ASSERT_TRUE(UntilPlaying("VmLoginBox.wav", mark)) << Joined(LineTrace(line, mark));
    Keys("100#");
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = Mark();
        ASSERT_TRUE(UntilPlaying("VmLoginPin.wav", at)) << i << Joined(LineTrace(line, mark));
        Keys("1111#");
        if (i < 2) {
            ASSERT_TRUE(UntilPlaying("VmLoginWrong.wav", at, 60)) << i << Joined(LineTrace(line, mark));
        }
    }
    ASSERT_TRUE(UntilPlaying("VmLoginLocked.wav", mark, 60)) << Joined(LineTrace(line, mark));
    EXPECT_FALSE(hvtesting::FindLines(LineTrace(line, mark), "cl    Vm_PinCheck 100 => LOCKED").empty());
    ASSERT_TRUE(RunUntil([&] { return Waiting() && engine->lineState[line].iHvsIdx == 0; }, 30));
}

// The delivery role: a call whose script names the newest message of a box
// (as the phone forward's queued call does once it is answered) enters the
// delivery script, which plays the message that came with the call to the
// far end and says goodbye.
TEST_F(VoicemailCall, TheDeliveryRolePlaysTheMessageThatCameWithTheCall) {
    const std::string file = "100_0314091500_1_1_5550000_.wav";
    // The answered call's script word reaches the jump as a goto of the
    // line's script would take it.
    StartWith("Go", {Box("100")}, "", "[VmbId]{100}[VmFileToPlay]{" + folder.Path("data\\VmSave\\" + file) + "}",
              "\r\n[Go]\r\nType=Run VB Script\r\nVbsWait=1\r\nVbScript=\r\n"
              "CreateObject(\"Halvern.CommandLink\").Script_Goto $RV_LINEID, \"NEWEST_VOICEMAIL_MESSAGE:100\"\r\n"
              "VbsHoldPlay=\r\nPosition=10,20\r\n");
    fs::copy_file(folder.Path("system\\vm\\voice\\VmLoginWrong.wav"), folder.Path("data\\VmSave\\" + file));
    const std::size_t mark = Mark();
    Call("5556666");
    ASSERT_TRUE(UntilPlaying("VmDeliverIntro.wav", mark)) << Joined(LineTrace(line, mark));
    ASSERT_TRUE(UntilPlaying(file, mark)) << Joined(LineTrace(line, mark));
    ASSERT_TRUE(UntilPlaying("VmGoodbye.wav", mark)) << Joined(LineTrace(line, mark));
    EXPECT_TRUE(RunUntilLogged("HangupCall start (Hangup Module)", 20, mark)) << Joined(LineTrace(line, mark));
    EXPECT_FALSE(hvtesting::FindLines(LineTrace(line, mark), "voicemail used: Scripted").empty());
}

// A call the engine queues for itself goes out on the line its selection
// names, and its far end hears what the call was queued for: the phone
// forward of a message left in a box (the delivery role plays the message),
// and the call of a Phone Message module (its message file plays once the far
// end answers). The answered call's row leaves the queue.
struct QueuedCase {
    const char* what;
    const char* destination; // of the caller's script
    bool leavesMessage; // the caller leaves a message in box 100
    const char* number; // the queued call dials
};

void PrintTo(const QueuedCase& c, std::ostream* os) { *os << c.what; }

class QueuedCallHeard : public VoicemailCall, public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(QueuedCallHeard, TheFarEndHearsTheMessage) {
    const QueuedCase& c = GetParam();
    const std::string heardBy = "dxxxB1C2", notice = folder.Path("data\\Notice.wav");
    hvcommon::VmbRecord b = Box("100");
    b.PhoneForward = "5550100";
    // Device 2 only: the queued rows must be found for it by the due-call
    // search of its line.
    voicemailKeys = "ForwardVmLineSelection=2\n";
    moreChannels = "<Channel><Name>dxxxB1C2</Name><Script>Scripts\\Main.hvs</Script></Channel>";
    StartWith(c.destination, {b}, "", "",
              "\r\n[Queue]\r\nType=Phone Message\r\nsDialPhone0=5550300\r\nsDialScript0=" + notice +
                  "\r\nsDialLineSelection0=2\r\nsDialRetry0=1\r\nsDialDelay 0=5\r\non {success} goto [Bye]\r\n"
                  "Position=10,20\r\n\r\n[Bye]\r\nType=Hangup the Call\r\nPosition=10,30\r\n");
    fs::copy_file(folder.Path("system\\vm\\voice\\VmLoginWrong.wav"), notice);
    ASSERT_EQ(sw->KeepHeard(heardBy, true), "");
    ASSERT_EQ(sw->SetNextAnswer(heardBy, {voiceboard::sim::Answer::Person, 1.0}), "");
    const std::uint64_t far = sw->LastFarSeq();
    const std::size_t mark = Mark();
    Call("5551234");
    if (c.leavesMessage) {
        ASSERT_TRUE(UntilPlaying("VmLeaveMsgIntro.wav", mark)) << Joined(LineTrace(line, mark));
        LeaveMessage(mark);
    }
    ASSERT_TRUE(RunDialling([&] { return !sw->CallLog().empty(); }, 60)) << Joined(Trace());
    EXPECT_EQ(sw->CallLog().at(0).channel, heardBy);
    EXPECT_EQ(sw->CallLog().at(0).number, c.number);

    std::string played;
    if (c.leavesMessage) {
        const auto own = Messages("100");
        ASSERT_EQ(own.size(), 1u) << Joined(own);
        played = folder.Path("data\\VmSave\\" + own[0]);
    } else {
        played = notice;
    }
    const std::string name = fs::path(played).filename();
    // The far end's play of the file has ended.
    auto playEnded = [&] {
        bool started = false;
        for (const auto& ev : sw->FarEvents(far, heardBy)) {
            if (ev.event == "play-start") {
                const std::string file = ev.details.count("file") ? ev.details.at("file") : "";
                started = file.size() >= name.size() && file.compare(file.size() - name.size(), name.size(), name) == 0;
            } else if (ev.event == "play-end" && started) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(RunDialling(playEnded, 60)) << Joined(Trace());
    // What the far end heard holds the file's audio, all of it but the last
    // two samples, which the control's play leaves out of every file.
    const std::string heardWav = folder.Path("temp\\heard.wav");
    ASSERT_EQ(sw->SaveHeard(heardBy, heardWav), "");
    std::vector<std::int16_t> audio = WavAudio(played);
    const std::vector<std::int16_t> heard = WavAudio(heardWav);
    ASSERT_GT(audio.size(), 8000u);
    audio.resize(audio.size() - 2);
    EXPECT_TRUE(HoldsAudio(heard, audio)) << "heard " << heard.size() << " samples of " << audio.size();
    EXPECT_TRUE(Column(folder.Path("data\\OutDialQue.mdb"), "SELECT ID FROM CallQue").empty());
}

INSTANTIATE_TEST_SUITE_P(QueuedCalls, QueuedCallHeard,
                         ::testing::Values(QueuedCase{"PhoneForward", "Voicemail Box 100", true, "5550100"},
                                           QueuedCase{"PhoneMessage", "Queue", false, "5550300"}),
                         [](const ::testing::TestParamInfo<QueuedCase>& p) { return std::string(p.param.what); });

// A box added by the voicemail manager's save code while the engine runs is
// picked up at the next tick of the one-second clock, and takes a message.
TEST_F(VoicemailCall, ABoxAddedInTheManagerTakesAMessage) {
    StartWith("Voicemail Box 300", {Box("100")});
    clockTimer = true;
    RunFor(1.2);
    hvcommon::VmBoxList manager;
    manager.VmbLoadArrayLoadXML();
    manager.CompactBoxes();
    manager.VmbLoadArray.push_back(Box("300"));
    const std::size_t added = Mark();
    ASSERT_EQ(manager.VmbLoadArraySaveXML(), hvcommon::VmSaveResult::Saved);
    ASSERT_TRUE(RunUntilLogged("Loaded new voicemail configuration file (XML)", 1.1, added));
    EXPECT_TRUE(Logged("vm    vmb 300 vmbLoadArrayIdx=", added));

    const std::size_t mark = Mark();
    Call("5554444");
    ASSERT_TRUE(UntilPlaying("VmLeaveMsgIntro.wav", mark)) << Joined(LineTrace(line, mark));
    LeaveMessage(mark);
    ASSERT_TRUE(RunUntilLogged("vm    frwrd vmb 300 end", 60, mark)) << Joined(LineTrace(line, mark));
    EXPECT_EQ(Messages("300").size(), 1u);
}

// A fresh program folder has no folders for greetings and messages: the
// engine makes them when it starts, so the first caller's message is kept,
// and the box's command and the global one each open the file they are
// given (a copy of it shows they did): the message as this machine names it,
// and a file the command names under the program folder the same way.
TEST_F(VoicemailCall, AFreshFolderKeepsTheFirstMessageAndItsCommandsOpenIt) {
    ASSERT_FALSE(fs::exists(folder.Path("data\\VmSave")));
    ASSERT_FALSE(fs::exists(folder.Path("data\\VmWelc")));
    hvcommon::VmbRecord b = Box("100");
    b.OnReceive = "/bin/cp $RV[VoicemailMessage] $RV_HvPath\\temp\\box.wav";
    voicemailKeys = "RunCommandAfterRec=/bin/cp $RV[VoicemailMessage100] $RV_HvPath\\temp\\global.wav\n";
    StartWith("Voicemail Box 100", {b});
    EXPECT_TRUE(fs::is_directory(folder.Path("data\\VmSave")));
    EXPECT_TRUE(fs::is_directory(folder.Path("data\\VmWelc")));

    const std::size_t mark = Mark();
    Call("5551234");
    ASSERT_TRUE(UntilPlaying("VmLeaveMsgIntro.wav", mark)) << Joined(LineTrace(line, mark));
    LeaveMessage(mark);
    ASSERT_TRUE(RunUntilLogged("vm    frwrd vmb 100 end", 60, mark)) << Joined(LineTrace(line, mark));
    const auto own = Messages("100");
    ASSERT_EQ(own.size(), 1u);
    const std::string message = folder.Path("data\\VmSave\\" + own[0]);
    const auto trace = LineTrace(line, mark);
    EXPECT_TRUE(hvtesting::FindLines(trace, "RecStart err[").empty()) << Joined(trace);
    EXPECT_FALSE(hvtesting::FindLines(trace, "Run (VMB specific):/bin/cp " + message + " ").empty()) << Joined(trace);

    auto sameBytes = [&](const std::string& copy) {
        std::ifstream a(message, std::ios::binary), b(copy, std::ios::binary);
        const std::string x((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string y((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        return !x.empty() && x == y;
    };
    // The commands are programs of their own: waited for in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(sameBytes(folder.Path("temp\\box.wav")) && sameBytes(folder.Path("temp\\global.wav"))) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(sameBytes(folder.Path("temp\\box.wav"))) << Joined(Trace());
    EXPECT_TRUE(sameBytes(folder.Path("temp\\global.wav"))) << Joined(Trace());
}

} // namespace
} // namespace vmcall
