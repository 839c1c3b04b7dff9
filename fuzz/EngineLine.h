// An engine on the recording fake control with one line whose values a
// target sets: the caller's name (what $RV_CIDNAME and $CID_NAME give) and
// the result variable "a" ($RV[a]). The clock stands still, so that two
// substitutions of one template see the same time.
#pragma once

#include "line/LineContext.h"
#include "line/modResultVars.h"
#include <engine/HvEngine.h>
#include <hvbase/TraceSink.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvDialogs.h>
#include <hvtesting/FakeZkTel.h>
#include <hvtesting/SilentSpeech.h>
#include <zktel/DzkTel.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>

#include "FuzzUtil.h"

using namespace engine;

namespace hvfuzz {

constexpr std::int32_t kLine = 1;

inline void StartEngineLine(int* argc, char*** argv) {
    ::setenv("HV_HOME", TempFolder().c_str(), 1);
    WriteFile(TempFolder() + "/HV.INI", "[Log]\r\nHalvern=0\r\n");
    hvbase::SetTraceSink([](const std::string&) {});
    hvcommon::SetDialogsHeadless(true);
    hvcommon::Clock::SetFixed(46023.5, 4242);
    static QCoreApplication app(*argc, *argv);
}

// The engine, made at the first call and kept for the process.
inline HvEngine& Engine() {
    static HvEngine* engine = [] {
        auto* e = new HvEngine(std::make_unique<hvtesting::FakeZkTel>(), hvtesting::QuietSpeech());
        e->log.LoadLogSettings(e->settings);
        return e;
    }();
    return *engine;
}

// Gives the line its values afresh.
inline void SetValues(HvEngine& e, const std::string& callerName, const std::string& a) {
    LineState& line = e.lineState[kLine];
    line.sRvList.clear();
    line.sRvListLookup.clear();
    line.sRvCsv.clear();
    line.sRvXml.clear();
    line.strCallerIdName = callerName;
    LineContext c(e, line, kLine);
    AppendRV(c, "a", a);
}

// The same shape of value with harmless characters: line breaks kept, a
// plain number kept as it is, every other character "x".
inline std::string Harmless(const std::string& v, bool isNumber) {
    if (isNumber) return v;
    std::string out;
    for (char c : v) out += c == '\r' || c == '\n' ? c : 'x';
    return out;
}

} // namespace hvfuzz
