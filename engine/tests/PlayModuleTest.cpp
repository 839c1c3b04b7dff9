// Play lists (tones, speech, sound files), play control, the Play module's
// states and in-play keys, and keys typed ahead during a module change, on
// the recording fake control.
#include "EngineOnFake.h"

#include "dispatch/modLineEv.h"
#include "dispatch/modRunModule.h"
#include "line/LineMedia.h"
#include "line/modResultVars.h"
#include "modules/modPlay.h"
#include "modules/modPlayModule.h"
#include "modules/modTypeAhead.h"
#include <engine/zkTel1Events.h>
#include <hvtts/ReduVoda.h>

using namespace engine;

namespace {

using enginetest::PlayLineTest;

constexpr const char* kNoKeys = "0, \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"";

// --- play lists -----------------------------------------------------------------

class PlayLists : public PlayLineTest {
protected:
    PlayLists() {
        LoadScript("Lists.hvs", "Version=5.0\n[Menu]\nType=Play\nPlayFile1=x\n\nPosition=1,1\n");
        Line().iHvmIdx = M("Menu");
        Line().iState = 1100;
        Touch("Scripts\\hello.wav");
        Touch("Scripts\\bye.wav");
        Touch("Scripts\\welcome");
    }
    std::int32_t PlaySlot(const std::string& text) {
        e.scripts.Hvm(M("Menu")).strPlayFile[1] = text;
        fake.zkTel.ClearCalls();
        lines.clear();
        Line().iState = 1100;
        std::int16_t m = M("Menu");
        return PrepareAndPlayWavAndTts(Ctx(), m, 1, true, "");
    }
};

TEST_F(PlayLists, EachKindOfItemReachesTheControlAsItsOwnCall) {
    const std::string notFound = SysVoice() + "SoundFileNotFound.wav";
    struct Case {
        const char* slot;
        std::string playStart; // the one PlayStart expected, "" for none
        bool finishedAtOnce; // 8001 raised before the call returns
    } cases[] = {
        {"hello.wav;none;,bye.wav", PlayStartText("Scripts\\hello.wav,Scripts\\bye.wav"), false},
        {" hello.wav , ; bye.wav", PlayStartText("Scripts\\hello.wav,Scripts\\bye.wav"), false},
        {"", "", true},
        {"none", "", true},
        {"NONE;none", "", true},
        // tone strings: the first character dials and there is no "\", "/" or
        // "."; only their dial characters are sent
        {", ,", PlayStartText(",,", kPlayId, kNoKeys), false},
        {"123#", PlayStartText("123#", kPlayId, kNoKeys), false},
        {"about", PlayStartText("ab", kPlayId, kNoKeys), false},
        {"Thanks", PlayStartText("a", kPlayId, kNoKeys), false},
        {"Lisa", PlayStartText("a", kPlayId, kNoKeys), false},
        {"T1!2,3*#Xd", PlayStartText("1!2,3*#d", kPlayId, kNoKeys), false},
        // sounds
        {"C:\\123.wav", PlayStartText(notFound), false},
        {"welcome", PlayStartText("Scripts\\welcome"), false},
        {"1.wav", PlayStartText(notFound), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaySlot(c.slot), 0) << c.slot;
        const auto starts = Calls("PlayStart");
        if (c.playStart.empty())
            EXPECT_TRUE(starts.empty()) << c.slot;
        else
            EXPECT_EQ(starts, std::vector<std::string>{c.playStart}) << c.slot;
        EXPECT_EQ(Logged("event EV_PLAY_FINISHED"), c.finishedAtOnce) << c.slot << "\n" << AllLines();
        EXPECT_EQ(Line().iState, c.finishedAtOnce ? 1101 : 1100) << c.slot;
    }
}

TEST_F(PlayLists, AStartedPlayClearsTheTimerAndARefusedOneEndsAtOnce) {
    TimerSet(e, kLine, 30, 9002);
    PlaySlot("hello.wav");
    EXPECT_LE(Timer().ticks, 0) << "the module time-out cannot fire during the play";
    EXPECT_EQ(Line().lPlayId, kPlayId);
    EXPECT_EQ(Line().iWavPlayStarted, 1);
    EXPECT_EQ(Line().iState, 1100);

    fake.zkTel.Answer("PlayStart", "ERROR busy");
    PlaySlot("hello.wav");
    EXPECT_TRUE(Logged("play  start error=[ERROR busy]"));
    EXPECT_EQ(Line().iState, 1101) << "the waiting state moves on as if the sound had played";
}

TEST_F(PlayLists, APlayIdIsNeverZeroSoItsEndIsAlwaysMatched) {
    clock.Advance(1000000 - kTick % 1000000); // the tick count is now a multiple of 1000000
    PlaySlot("hello.wav");
    EXPECT_EQ(Line().lPlayId, 1);
    e.events().PlayEnd(kLine, 1);
    EXPECT_EQ(Line().iState, 1101) << AllLines();
}

TEST_F(PlayLists, AnEndOfAnEarlierPlayIsOnlyTraced) {
    PlaySlot("hello.wav");
    e.events().PlayEnd(kLine, kPlayId + 1);
    EXPECT_EQ(Line().iState, 1100);
    PlayEnds();
    EXPECT_EQ(Line().iState, 1101);
}

TEST_F(PlayLists, ConversionBeforePlayAsksTheControlToConvertAndClearsOnlyAReplayTimer) {
    e.ini.iIni_Scripts_ConvertWav2VoxBeforePlay = 1;
    TimerSet(e, kLine, 30, 9002);
    PlaySlot("hello.wav");
    EXPECT_EQ(Calls("ConvertWav2Vox"),
              std::vector<std::string>{"ConvertWav2Vox(1, 4242, \"Scripts\\hello.wav\", \"\", 1, 0, \"\", \"\")"});
    EXPECT_TRUE(Calls("PlayStart").empty());
    EXPECT_EQ(Timer().eventCode, 9002) << "another timer keeps running during the conversion";
    TimerSet(e, kLine, 5, 9005);
    PlaySlot("hello.wav");
    EXPECT_NE(Timer().eventCode, 9005);
    EXPECT_TRUE(Logged("clearing timer as it was set to fire EV_TIMEOUT_REPLAYMSG"));
}

TEST_F(PlayLists, NothingPlaysOnceTheHangUpHasBegunAndAModuleIsNeededWithoutAnItem) {
    Line().iHangupCalledForThisLine = 1;
    EXPECT_EQ(PlaySlot("hello.wav"), -1);
    EXPECT_TRUE(Calls("PlayStart").empty());
    Line().iHangupCalledForThisLine = 0;
    std::int16_t none = 0;
    EXPECT_EQ(PrepareAndPlayWavAndTts(Ctx(), none, 1, true, ""), -1);
    EXPECT_TRUE(Logged("ERROR: PrepareAndPlayWavAndTts iModuleIdx:0"));
    EXPECT_EQ(Line().iState, 900);
}

TEST_F(PlayLists, AnItemHandedInIsPlayedInsteadOfTheSlot) {
    std::int16_t none = -1;
    fake.zkTel.ClearCalls();
    EXPECT_EQ(PrepareAndPlayWavAndTts(Ctx(), none, 1, true, "bye.wav"), 0);
    EXPECT_EQ(Calls("PlayStart"), std::vector<std::string>{PlayStartText("Scripts\\bye.wav")});
    EXPECT_EQ(e.ivrDevState[0].sStateDisplayed, "[WAV_SPECIFIED] Playing (bye.wav)");
}

TEST_F(PlayLists, InPlayKeysGoToTheControlInTheirOrder) {
    e.scripts.Hvm(M("Menu")).PathBlock = "on {6} goto [PLAY ACTION - Jump Forward]\r\n"
                                         "on {4} goto [play action - jump back]\r\n"
                                         "on {1} goto [PLAY ACTION - Pause]\r\non {1} goto [PLAY ACTION - Resume]\r\n"
                                         "on {9} goto [RECORD ACTION - Pause]";
    EXPECT_EQ(CheckForAnyPlayActionsAndSetkeysIfNecessary(Ctx()), 5);
    PlaySlot("hello.wav");
    EXPECT_EQ(Calls("PlayStart"),
              std::vector<std::string>{PlayStartText(
                  "Scripts\\hello.wav", kPlayId, "5, \"\", \"\", \"\", \"\", \"6\", \"4\", \"\", \"\", \"1\", \"1\"")});
    EXPECT_EQ(Line().strPlayActionKeys[13], "9");
    e.scripts.Hvm(M("Menu")).PathBlock = "on {1} goto [Next]";
    EXPECT_EQ(CheckForAnyPlayActionsAndSetkeysIfNecessary(Ctx()), 0);
    EXPECT_EQ(Line().strPlayActionKeys[5], "") << "the table is emptied first";
    Line().iHvmIdx = 0;
    EXPECT_EQ(CheckForAnyPlayActionsAndSetkeysIfNecessary(Ctx()), 0);
}

TEST_F(PlayLists, ToneStringsEndAsAPlayAndAnEmptyOneAtOnce) {
    fake.zkTel.ClearCalls();
    EXPECT_EQ(zkTel_GenerateDigits(Ctx(), ""), 0);
    EXPECT_TRUE(Logged("event EV_TAPI_GENERATE"));
    EXPECT_EQ(Line().iState, 1101);
    EXPECT_TRUE(Calls("PlayStart").empty());
}

TEST_F(PlayLists, StopAsksTheControlAndOnlyTracesAFailure) {
    fake.zkTel.Answer("PlayStop", "ERROR no play");
    EXPECT_EQ(PlaySoundStop(Ctx()), 0);
    EXPECT_EQ(Calls("PlayStop"), std::vector<std::string>{"PlayStop(1, 0, 0, 0, \"\", \"\")"});
    EXPECT_TRUE(Logged("play  PlayStop err=ERROR no play"));
}

// --- text to speech ---------------------------------------------------------------

class Speech : public PlayLineTest {
protected:
    Speech() {
        LoadScript("Tts.hvs",
                   "Version=5.0\n[Ask]\nType=Play\nPlayFile1=menu.wav\nstrTtsText=Hello $RV[Name]\n\n"
                   "Position=1,1\n[File]\nType=Play\nPlayFile1=prices.txt\n\nPosition=1,2\n");
        Touch("Scripts\\menu.wav");
        AppendRV(Ctx(), "Name", "Ann");
        folder.WriteFile("HV.INI", "[SAPI]\n");
        e.settings.SetIniPath();
        e.ReduVoda1->Start(0, "");
        Line().iHvmIdx = M("Ask");
        Line().iState = 1100;
    }
    std::string TtsFile(int n) { return hvcommon::ProgramFolder() + "\\temp\\tts_1_" + std::to_string(n) + ".wav"; }
    bool Played() {
        return ServeUntil([&] { return !Calls("PlayStart").empty(); });
    }
};

TEST_F(Speech, ANewJobSpeaksTheSubstitutedTextAndThenPlaysTheSpeechBeforeTheSlot) {
    std::int16_t m = M("Ask");
    EXPECT_EQ(PrepareAndPlayWavAndTts(Ctx(), m, 1, true, ""), 0);
    EXPECT_TRUE(Logged("tts   generate start[Hello Ann]")) << AllLines();
    EXPECT_EQ(Line().strTtsWavFile, TtsFile(1));
    EXPECT_TRUE(Calls("PlayStart").empty()) << "nothing plays before the speech file is ready";
    ASSERT_TRUE(Played());
    EXPECT_EQ(Calls("PlayStart"), std::vector<std::string>{PlayStartText(TtsFile(1) + ",Scripts\\menu.wav")});

    // A replay plays the same two without a new job.
    fake.zkTel.ClearCalls();
    EXPECT_EQ(PrepareAndPlayWavAndTts(Ctx(), m, 1, false, ""), 0);
    EXPECT_TRUE(Logged("tts   generate reuse"));
    EXPECT_EQ(Calls("PlayStart"), std::vector<std::string>{PlayStartText(TtsFile(1) + ",Scripts\\menu.wav")});
    EXPECT_EQ(Line().lTtsFileSeq, 1);
}

TEST_F(Speech, ATextFileIsReadAndAMissingOneSpeaksTheNotice) {
    folder.WriteFile("Scripts\\prices.txt", "Apples 3\nPears 4\n");
    Line().iHvmIdx = M("File");
    std::int16_t m = M("File");
    PrepareAndPlayWavAndTts(Ctx(), m, 1, true, "");
    EXPECT_TRUE(Logged("tts   generate start[Apples 3 Pears 4 ]")) << AllLines();
    ASSERT_TRUE(Played());
    EXPECT_EQ(Calls("PlayStart"), std::vector<std::string>{PlayStartText(TtsFile(1))});

    std::filesystem::remove(folder.Path("Scripts\\prices.txt"));
    PrepareAndPlayWavAndTts(Ctx(), m, 1, true, "");
    EXPECT_TRUE(Logged("tts   generate start[Text to Speech file cound not be found]"));
    EXPECT_TRUE(Logged("tts   deleted previous ") || Logged("tts   no previous ")) << AllLines();
    EXPECT_EQ(Line().strTtsWavFile, TtsFile(2));
}

TEST_F(Speech, SpeedAndVolumeAreBroughtIntoTheirRanges) {
    folder.WriteFile("HV.INI", "[SAPI]\nTTSspeed=15\nTTSvolume=-5\n");
    e.settings.SetIniPath();
    e.ReduVoda1->LogLevels(10, folder.Path("log") + "/", "sw.txt", 0, "");
    std::int16_t m = M("Ask");
    PrepareAndPlayWavAndTts(Ctx(), m, 1, true, "");
    ASSERT_TRUE(Played());
    std::string swLog;
    for (const auto& f : std::filesystem::directory_iterator(folder.Path("log")))
        if (f.path().string().ends_with("sw.txt")) swLog += ReadFile("log\\" + f.path().filename().string());
    EXPECT_NE(swLog.find("format 1 speed 10 volume 0"), std::string::npos) << swLog;
}

TEST_F(Speech, ThePlayOfAFinishedJobIsDroppedWhenTheCallHasGone) {
    std::int16_t m = M("Ask");
    PrepareAndPlayWavAndTts(Ctx(), m, 1, true, "");
    Line().hCall = 0;
    ServeUntil([&] { return Logged("tts   play abort as no call on line"); });
    EXPECT_TRUE(Logged("tts   play abort as no call on line")) << AllLines();
    EXPECT_TRUE(Calls("PlayStart").empty());
}

// --- the Play module ----------------------------------------------------------------

// A menu that plays menu.wav (replays 2, pause 5) with key paths, a play
// action key and a time-out path, and its destinations.
constexpr const char* kMenuScript = "Version=5.0\nStartModule=Menu\n"
                                    "[Menu]\nType=Play\nPlayFile1=menu.wav\nReplay=2,5\n"
                                    "on {1} goto [One]\non {2} goto [Two]\non {DISCONNECT} goto [Bye]\n"
                                    "on {7} goto [PLAY ACTION - Jump To End]\non {timeout 20} goto [Two]\n"
                                    "Position=1,1\n"
                                    "[One]\nType=Play\nPlayFile1=one.wav\non {EV_PLAY_FINISHED} goto [Two]\n"
                                    "Position=1,2\n"
                                    "[Two]\nType=Play\nPlayFile1=two.wav\nReplay=0,0\n\nPosition=1,3\n"
                                    "[Bye]\nType=Play\nPlayFile1=123#\nReplay=0,0\non {9} goto [One]\n"
                                    "Position=1,4\n";

class PlayModule : public PlayLineTest {
protected:
    PlayModule() {
        LoadScript("Menu.hvs", kMenuScript);
        for (const char* f : {"Scripts\\menu.wav", "Scripts\\one.wav", "Scripts\\two.wav"}) Touch(f);
    }
    void Start(const char* title) {
        fake.zkTel.ClearCalls();
        RunModule(Ctx(), M(title), "", "");
    }
    std::string Files(const std::string& call) {
        const auto a = call.find('"'), b = call.find('"', a + 1);
        return call.substr(a + 1, b - a - 1);
    }
    std::vector<std::string> PlayedFiles() {
        std::vector<std::string> out;
        for (const auto& c : Calls("PlayStart")) out.push_back(Files(c));
        return out;
    }
    using Files_ = std::vector<std::string>;
};

TEST_F(PlayModule, StartPlaysSlotOneWithTheModulesInPlayKeys) {
    Start("Menu");
    EXPECT_EQ(Line().iState, 1100);
    EXPECT_EQ(Line().iReplayCount, 0);
    EXPECT_EQ(Calls("PlayStart"),
              std::vector<std::string>{PlayStartText(
                  "Scripts\\menu.wav", kPlayId, "1, \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"7\", \"\", \"\"")});
    EXPECT_TRUE(Logged("      Play Module start"));
}

TEST_F(PlayModule, AKeyWithAPathLeavesDuringOrAfterTheSound) {
    for (bool ended : {false, true}) {
        Start("Menu");
        if (ended) PlayEnds();
        ASSERT_EQ(Line().iState, ended ? 1101 : 1100);
        fake.zkTel.ClearCalls();
        Key('1');
        EXPECT_EQ(Calls("PlayStop").size(), ended ? 0u : 1u) << "ended=" << ended;
        EXPECT_EQ(Rv("Menu"), "1");
        EXPECT_EQ(Line().iHvmIdx, M("One"));
        EXPECT_EQ(PlayedFiles(), Files_{"Scripts\\one.wav"});
    }
}

TEST_F(PlayModule, KeysWithoutAPathAndPlayActionKeysDoNotLeave) {
    Start("Menu");
    fake.zkTel.ClearCalls();
    Key('7'); // the control skips to the end itself
    Key('5');
    EXPECT_EQ(Line().iState, 1100);
    EXPECT_EQ(Line().iHvmIdx, M("Menu"));
    EXPECT_TRUE(Calls("PlayStop").empty());
    PlayEnds();
    Key('5');
    EXPECT_EQ(Line().iState, 1101);
    EXPECT_EQ(Line().iHvmIdx, M("Menu"));
}

TEST_F(PlayModule, RepliesThenTheTimeOutPathThenItsDestination) {
    Start("Menu");
    for (int replay = 1; replay <= 2; ++replay) {
        PlayEnds();
        EXPECT_EQ(Line().iState, 1101);
        EXPECT_EQ(Timer().eventCode, 9005) << "the replay waits for the pause";
        EXPECT_EQ(Timer().ticks, 50);
        fake.zkTel.ClearCalls();
        Event(9005, "EV_TIMEOUT_REPLAYMSG");
        EXPECT_EQ(Line().iState, 1100);
        EXPECT_EQ(Line().iReplayCount, replay);
        EXPECT_EQ(PlayedFiles(), Files_{"Scripts\\menu.wav"});
    }
    PlayEnds();
    EXPECT_EQ(Timer().eventCode, 9002) << "the time-out path starts after the last replay";
    EXPECT_EQ(Timer().ticks, 200);
    fake.zkTel.ClearCalls();
    Event(9002, "EV_TIMEOUT_GOTOMODULE");
    EXPECT_EQ(Line().iHvmIdx, M("Two"));
    EXPECT_EQ(PlayedFiles(), Files_{"Scripts\\two.wav"});
}

TEST_F(PlayModule, APlayWithoutPathsHangsUpOnceItsReplaysAreDone) {
    Start("Two");
    PlayEnds();
    EXPECT_EQ(Line().iState, 900);
    EXPECT_TRUE(Logged("no paths leaving play module [Two]")) << AllLines();
}

TEST_F(PlayModule, AModuleWithPathsButNoTimeOutWaitsTenSecondsForTheHangUp) {
    e.scripts.Hvm(M("One")).ReplayCount = 0;
    e.scripts.Hvm(M("One")).PathBlock = "on {3} goto [Two]";
    Start("One");
    PlayEnds();
    EXPECT_EQ(Line().iState, 1101);
    EXPECT_EQ(Timer().eventCode, 9001);
    EXPECT_EQ(Timer().ticks, 100);
    Event(9001, "EV_TIMEOUT_HANGUP");
    EXPECT_EQ(Line().iState, 900);
}

TEST_F(PlayModule, EventNamesArePathTriggers) {
    Start("One");
    PlayEnds(); // on {EV_PLAY_FINISHED}: before any replay
    EXPECT_EQ(Line().iHvmIdx, M("Two"));
    EXPECT_EQ(Rv("One"), "EV_PLAY_FINISHED");

    Start("Menu");
    fake.zkTel.ClearCalls();
    Event(9999, "DISCONNECT");
    EXPECT_EQ(Calls("PlayStop").size(), 1u);
    EXPECT_EQ(Line().iHvmIdx, M("Bye"));
    EXPECT_EQ(Rv("Menu"), "DISCONNECT");
    EXPECT_EQ(PlayedFiles(), Files_{"123#"}) << "a tone string is dialled";

    Start("One");
    Event(9999, "DISCONNECT"); // no such path: the default handling hangs up
    EXPECT_EQ(Line().iState, 900);
}

TEST_F(PlayModule, TheEndOfAToneStringEndsThePlay) {
    Start("Bye");
    EXPECT_EQ(Line().iState, 1100);
    Event(9602, "EV_TAPI_GENERATE");
    EXPECT_EQ(Line().iState, 1101);
    Key('9');
    EXPECT_EQ(Line().iHvmIdx, M("One"));
}

TEST_F(PlayModule, TheEndOfCallKeyHangsUpDuringThePlay) {
    e.ini.strIni_Pbx_HangupOnDtmf = "*";
    Start("Menu");
    Key('*');
    EXPECT_EQ(Line().iState, 900);
    EXPECT_TRUE(Logged("Global End-of-Call DTMF (*)")) << AllLines();
}

// --- keys typed ahead --------------------------------------------------------------

TEST_F(PlayModule, KeysTypedDuringTheChangeTakeTheNextMenusPathWithoutItsPrompt) {
    struct Case {
        const char* typed;
        const char* next; // the module that runs
        const char* menuVar;
        const char* left; // the buffer afterwards
    } cases[] = {
        {"2", "Two", "2", ""},
        {"93", "Two", "3", ""}, // 9 has no path and is dropped
        {"921", "Two", "2", ""}, // the 1 left over is offered to Two, which has no path for it
        {"55", "Menu", "", ""},
    };
    e.scripts.Hvm(M("Menu")).PathBlock += "\r\non {3} goto [Two]";
    for (const Case& c : cases) {
        AppendRV(Ctx(), "Menu", "");
        Line().iState = 6001;
        for (const char* k = c.typed; *k; ++k) Key(*k);
        ASSERT_EQ(Line().strTypeAheadDtmf, c.typed) << "state 6001 keeps the keys";
        Start("Menu");
        EXPECT_EQ(Line().iHvmIdx, M(c.next)) << c.typed;
        EXPECT_EQ(Rv("Menu"), c.menuVar) << c.typed;
        const auto played = PlayedFiles();
        EXPECT_TRUE(std::find(played.begin(), played.end(), "Scripts\\menu.wav") == played.end() ||
                    std::string(c.next) == "Menu")
            << c.typed;
        if (std::string(c.next) != "Menu") {
            // The module that ran, not the menu, is playing (a key left in
            // the buffer may have taken that module's path in turn).
            EXPECT_FALSE(played.empty()) << c.typed;
        }
        EXPECT_EQ(Line().strTypeAheadDtmf, c.left) << c.typed;
        Line().strTypeAheadDtmf.clear();
    }
}

// A Get Numbers module with the paths a typed-ahead entry needs; each case
// sets the length rule and may remove paths.
constexpr const char* kNumberScript = "Version=5.0\n"
                                      "[Pin]\nType=Get Numbers\nPlayFile1=pin.wav\nGetNbrLenEnforce=1\n"
                                      "GetNbrLen_Max=4\n"
                                      "on {4711} goto [Own]\non {success} goto [Ok]\non {fail} goto [Bad]\n"
                                      "Position=1,1\n"
                                      "[Own]\nType=Transfer Call\nPlayFile1=a.wav\n\nPosition=1,2\n"
                                      "[Ok]\nType=Transfer Call\nPlayFile1=b.wav\n\nPosition=1,3\n"
                                      "[Bad]\nType=Transfer Call\nPlayFile1=c.wav\n\nPosition=1,4\n"
                                      "[Star]\nType=Transfer Call\nPlayFile1=d.wav\n\nPosition=1,5\n";

TEST_F(PlayModule, KeysTypedBeforeAGetNumbersModuleAreTheNumberEntered) {
    struct Case {
        const char* typed;
        std::int16_t enforce;
        const char* max;
        const char* extraPath; // appended to the block
        bool noSuccessOrFail;
        const char* next; // the module run, "" for none, "hangup"
        const char* entered; // the saved variable Pin, or the number entered so far
        const char* pathTaken; // Pin_PathTaken, "" when not set
        const char* left;
    } cases[] = {
        {"123#", 0, "", "", false, "Ok", "123", "success", ""},
        {"#", 0, "", "", false, "Bad", "", "fail", ""},
        {"4711", 1, "4", "", false, "Own", "4711", "", ""},
        {"47119", 2, "4", "", false, "Own", "4711", "", "9"},
        {"12345", 1, "4", "", false, "Ok", "1234", "", "5"},
        {"4711", 1, "0", "", false, "Own", "4711", "", ""}, // no maximum: one key at a time, its path
        {"12", 1, "4", "", false, "", "12", "", ""},
        {"12*", 0, "", "\r\non {*} goto [Star]", false, "Star", "12", "*", ""},
        {"12*", 0, "", "", false, "Ok", "12", "success", ""}, // "*" without its path ends the entry
        {"#", 0, "", "", true, "hangup", "", "fail", ""},
        {"5#", 0, "", "", true, "hangup", "5", "", ""},
        {"12345", 1, "4", "", true, "hangup", "1234", "", "5"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string tag = "case " + std::to_string(n++) + " [" + c.typed + "]";
        LoadScript("Pin" + std::to_string(n) + ".hvs", kNumberScript);
        auto& pin = e.scripts.Hvm(M("Pin"));
        pin.GetNbrLenEnforce = c.enforce;
        pin.GetNbrLen_Max = c.max;
        pin.PathBlock += c.extraPath;
        if (c.noSuccessOrFail) pin.PathBlock = "on {4711} goto [Own]";
        Line().iHangupCalledForThisLine = 0;
        Line().iState = 6001;
        Line().iHvmIdx = M("Pin");
        LineRV_Clear(Ctx());
        Line().strTypeAheadDtmf = c.typed;
        const std::int16_t r = ActOnDtmfReceivedInTransitionState_GetNbrsModule(Ctx());
        const std::string next = c.next;
        if (next.empty()) {
            EXPECT_EQ(r, 0) << tag;
            EXPECT_EQ(Line().strEnteredNumber, c.entered) << tag;
        } else if (next == "hangup") {
            EXPECT_TRUE(r == 9999 || r == 9998) << tag << " r=" << r;
            EXPECT_EQ(Line().iState, 900) << tag;
            EXPECT_EQ(Rv("Pin"), c.entered) << tag;
        } else {
            EXPECT_EQ(r, M(next)) << tag;
            EXPECT_EQ(Line().iHvmIdx, M(next)) << tag;
            EXPECT_EQ(Rv("Pin"), c.entered) << tag;
        }
        if (*c.pathTaken) {
            EXPECT_EQ(Rv("Pin_PathTaken"), c.pathTaken) << tag;
        }
        EXPECT_EQ(Line().strTypeAheadDtmf, c.left) << tag;
    }
}

TEST_F(PlayModule, KeysLeftAfterAModuleThatDoesNotListenWaitForTheNextPlay) {
    Line().strTypeAheadDtmf = "2";
    Line().iHvmIdx = M("Two");
    EXPECT_EQ(ActOnDtmfReceivedInTransition(Context()), 0) << "Two has no path for 2";
    EXPECT_EQ(Line().strTypeAheadDtmf, "");
    Line().strTypeAheadDtmf = "2";
    Start("Menu");
    EXPECT_EQ(Line().iHvmIdx, M("Two"));
}

} // namespace
