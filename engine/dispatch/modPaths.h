#pragma once
// The path block of a module and the choice of the next module:
//
//   on {<trigger>} goto [<destination>]
//   on {<trigger>} gosub [<destination>] return [<return destination>]
//   on {<trigger>} return
//   on {timeout <seconds>} goto [<destination>]
//
// A destination is a module title of the current script, <script>|<module>,
// or a voicemail destination ("Voicemail ..."). Every lookup returns a
// module-selection result: 1..30000 a module, 31000 return from the
// sub-script, 32001..32003 voicemail box, box menu and retrieval, -1 no
// path, 0 the resolution failed.
#include <cstdint>
#include <string>

namespace engine {

struct LineContext;

std::int16_t FindNextHvm_TriggerString(LineContext& c, const std::string& trigger, std::string& scriptWord,
                                       std::string& moduleWord);
std::int16_t FindNextHvm_Key(LineContext& c, std::int16_t keyCode, std::string& scriptWord, std::string& moduleWord);
std::int16_t FindNextHvm_Timeout(LineContext& c, std::string& scriptWord, std::string& moduleWord);
std::int16_t FindNextHvm_SuccessFail(LineContext& c, std::int16_t success, std::string& scriptWord,
                                     std::string& moduleWord);
// Takes the module's Success (success != 0) or Fail path; when the module
// has none, hangs the call up for the reason given.
void TakeSuccessFailPath(LineContext& c, std::int16_t success, const std::string& reasonWhenMissing);
// After a module's work that failed: its Fail path when it has one, else its
// Success path (or the hang-up with the reason); after work that succeeded:
// its Success path.
void TakeFailPathElseSuccess(LineContext& c, bool failed, const std::string& reasonWhenMissing);
// Follows the success or failure path at once, or hangs up.
void GoDownSuccessFailPath(LineContext& c, std::int16_t success);
// The resolver the four lookups share; p is the 1-based position of the
// trigger's opening brace in text.
std::int16_t FindNextHvm(LineContext& c, std::string& text, std::int16_t p, std::string& scriptWord,
                         std::string& moduleWord);
std::int16_t FindVoicemailSysEntryPoint(LineContext& c, const std::string& destination, const std::string& rest,
                                        std::string& scriptWord, std::string& moduleWord);

// Key paths: the key is recorded as the saved variable named after the module
// it was pressed in, and its path is run. ActOnKeyPath stops the play first.
std::int16_t ActOnKeyPath(LineContext& c, std::int32_t keyCode);
std::int16_t GoDownCodePath(LineContext& c, std::int32_t keyCode);

} // namespace engine
