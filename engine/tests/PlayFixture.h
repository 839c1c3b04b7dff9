#pragma once
// A line with a call in progress on the fake control, for the play engine:
// a script written per test into the program folder's Scripts folder, sound
// files made where a case needs them, the clock fixed (so play ids are known)
// and the calls the control received.
#include "CallFlowFixture.h"

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "dispatch/modRvReplace.h"
#include "dispatch/modScriptEventCode.h"
#include "dispatch/modTimers.h"
#include <engine/zkTel1Events.h>
#include <hvcommon/HvPaths.h>
#include <hvtesting/ScopedFixedClock.h>

using namespace engine;

namespace enginetest {

class PlayLineTest : public CallFlowTest {
protected:
    // 1 January 2026 at noon; the tick count gives play id 4242.
    static constexpr std::int32_t kTick = 3004242;
    static constexpr std::int32_t kPlayId = 4242;
    hvtesting::ScopedFixedClock clock{46023.5, kTick};
    std::int16_t hvs = 0;

    PlayLineTest() {
        Line().hCall = 7; // a call is in progress
        Line().lCallState = 256;
        Line().strDirSysVoice = SysVoice();
    }

    static std::string SysVoice() { return hvcommon::ProgramFolder() + "\\system\\voice\\"; }

    // Loads a script (its text with "\n" line ends) as the line's script.
    std::int16_t LoadScript(const std::string& name, std::string text) {
        std::string crlf;
        for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        hvs = e.scripts.HvsScriptLoad(nullptr, WriteScript(name, crlf), hvcommon::kCallerEngine);
        EXPECT_GT(hvs, 0) << name;
        Line().iHvsIdx = hvs;
        e.ivrDevState[0].iDevHvsIdx = hvs;
        return hvs;
    }
    std::int16_t M(const std::string& title) { return Module(hvs, title); }

    // Makes an (empty) file in the program folder.
    void Touch(const std::string& designPath) { folder.WriteFile(designPath, "x", hvtesting::LineEnds::AsGiven); }

    std::vector<std::string> Calls(const std::string& method) { return fake.zkTel.CallTexts(method); }
    // The PlayStart text the line's player sends for a file list with no keys.
    static std::string
    PlayStartText(const std::string& files, std::int32_t playId = kPlayId,
                  const std::string& keys = "0, \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"") {
        return "PlayStart(1, \"" + files + "\", " + std::to_string(playId) + ", 0, 0, \"\", \"\", " + keys + ")";
    }

    // The control reports the end of the line's current play.
    void PlayEnds() { e.events().PlayEnd(kLine, Line().lPlayId); }
    void Key(char k) { e.events().LineEvMonitorDigits(kLine, 0, static_cast<unsigned char>(k), 0); }
    void Event(std::int32_t code, const std::string& name) { ScriptEventCode(e, kLine, code, name); }
    // The value of a result variable as substitution sees it.
    std::string Rv(const std::string& name) {
        std::string text = "$RV[" + name + "]";
        RvReplace(e, kLine, text);
        return text;
    }
    const LineTimerEntry& Timer() { return e.timerLib.LineTimer[kLine]; }

    // Lets the speech control's worker finish and its end reach the engine,
    // until pred holds or five seconds have passed.
    template <typename Pred>
    bool ServeUntil(Pred pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pred();
    }
};

} // namespace enginetest
