#pragma once
// The one entry of every line event into the call flow, and the handling
// that every line state shares.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;

// One line event: the line, the event code and name, three numbers and
// three texts.
struct LineEvent {
    std::int32_t lineId = 0;
    std::int32_t code = 0;
    std::string name{};
    std::int32_t lParam1 = 0, lParam2 = 0, lParam3 = 0;
    std::string sParam1{}, sParam2{}, sParam3{};
};

// Logs the event, hands it to automation listeners, performs the codes that
// act whatever the line's state (9013, 9008, 9101, 9102, 9800), records
// keys, time-outs and silence as the line's last trigger and dispatches on
// the state the line had on entry. A line id outside 0..2000 raises error 9
// to the caller; any other failure is logged and hangs the call up. Once the
// control is shut down (HvEngine::bControlShutDown) the event is only logged,
// with a line that says it was dropped.
void ScriptEventCode(HvEngine& e, LineEvent ev);
// The same for a line already resolved.
void ScriptEventCode(LineContext& c, const LineEvent& ev);
void ScriptEventCode(HvEngine& e, std::int32_t lineId, std::int32_t code, const std::string& name,
                     std::int32_t lParam1 = 0, std::int32_t lParam2 = 0, std::int32_t lParam3 = 0,
                     const std::string& sParam1 = "", const std::string& sParam2 = "", const std::string& sParam3 = "");

} // namespace engine
