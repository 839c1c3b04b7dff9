#pragma once
// The entry of a call into voicemail: a path to "Voicemail Box <id>",
// "Voicemail Box Menu" or "Voicemail Retrieve" jumps the line into the role
// script that [Voicemail] names for it (under system\vm\), and an answered
// phone-forward call enters the delivery role.
#include <cstdint>
#include <string>

#include <engine/HvEngine.h>

#include "line/LineContext.h"

namespace engine {

// A voicemail destination reached on the line. Always "" (the jump reports
// its own errors).
std::string RunVmModule(LineContext& c, const std::string& destKind, const std::string& destParam,
                        const std::string& extra);
// Jumps the line into the role's script and module with the result variables
// given; "" when the jump succeeded, else the jump's error text (also "" after
// a failed built-in check, when the call has been hung up).
std::string VmSystemSelect(LineContext& c, const std::string& script, const std::string& module,
                           const std::string& rvList);
// The delivery role, for an answered phone-forward call.
std::string VmEntryModuleForLine(LineContext& c);
// The script at the path loaded (when it is not yet) and carrying the marker
// of the built-in voicemail system.
bool VmScriptLoad(LineContext& c, const std::string& path);

// The module title and the description text that mark a built-in voicemail
// script.
inline constexpr const char* kVmMarkerTitle = "HvVoicemailSystem";
inline constexpr const char* kVmMarkerText = "Halvern built-in voicemail";

} // namespace engine
