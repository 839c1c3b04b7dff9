#pragma once
// Binding each device to its script, and the once-a-second reload: a loaded
// script whose file date changed is loaded again and its devices rebound to
// the new copy; calls in progress finish on the copy they started with, which
// is freed once no call uses it. The voicemail box list is reloaded when its
// date changes.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class HvEngine;

// The open dialog for scripts (hvcommon::ScriptOpenRequest with the
// application's title), starting in the folder of the start path when that
// folder is there, else in the Scripts folder under the program folder. The
// chosen file's path, "" when cancelled.
std::string SelectFile_Script(const std::string& startPath);

// The script number bound (1..1000), 1001 for NEWEST_VOICEMAIL_MESSAGE, 0 for
// "none" or no file chosen (a missing file is asked for with
// SelectFile_Script when the caller asks for it), -1 when the file cannot be found, or the loader's
// negative code.
std::int16_t LoadHvsForIvrDev(HvEngine& e, const std::string& scriptFile, std::int16_t device,
                              std::int16_t askIfMissing);
// Once a second, in this order (the caller lets pending events run between).
// A changed file that no longer loads keeps its devices on the loaded copy
// and is tried again when its date changes again.
void ReloadChangedScripts(HvEngine& e);
// `caption`, when given, is told when the box list starts loading (true) and
// when it is done (false), so that the window says so meanwhile.
void ReloadVmBoxListIfChanged(HvEngine& e, const std::function<void(bool loading)>& caption = {});
void EraseReplacedScripts(HvEngine& e);
// The three steps with pending events handled after each, as the clock
// timer runs them.
void ClockTimerScriptWork(HvEngine& e);

} // namespace engine
