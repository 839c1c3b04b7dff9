// The module-type table.
#include <hvcommon/ModuleTypes.h>

#include <hvbase/Text.h>

namespace hvcommon {

namespace {

using K = ModuleKind;
using T = TriggerSet;

constexpr std::array<ModuleTypeInfo, kModuleTypeCount> kTypes = {{
    {K::Play, "Play", 2, "P", 0, "frmDbiPlay", "Play a sound file, then await a response...", T::Digits,
     actions::Playback, keys::Prompts | keys::TtsText, 1100, 1101, true},
    {K::Record, "Record", 3, "R", 1, "frmDbiRec",
     "Record a sound file, and go down different paths depending on what digit was pressed to terminate "
     "recording...",
     T::Digits, actions::Playback | actions::Recording, keys::Recording, 1200, 1201, true},
    {K::GetNumbers, "Get Numbers", 4, "GN", 2, "frmDbiGetNbrs",
     "Play a prompt asking the caller to enter a sequence of numbers, speak the sequence back to the caller and ask "
     "them to confirm it. Go down different paths depending on the numbers entered...",
     T::Numbers, 0, keys::Prompts | keys::NumberEntry | keys::ScriptBlock, 1300, 1302, true},
    {K::SayNumbers, "Say Numbers", 5, "SN", 5, "frmDbiSayNbrs",
     "Say the number, amount, date or the digits. See the list o options to see how the number supplied can be "
     "interpreted and spoken out...",
     T::Digits, actions::Playback, keys::Prompts | keys::SayAs, 1600, 1600, true},
    {K::RunProgram, "Run Program", 11, "RP", 4, "frmDbiRun",
     "Run the program, and read in the results file created. The results supplied can then be used in other parts "
     "of the script (see Result Variables).",
     T::Outcome, 0, keys::Program, 1500, 1501, true},
    {K::RunVbScript, "Run VB Script", 14, "RVS", 10, "frmDbiVbScript", "Run a VB Script.", T::Outcome, 0,
     keys::ScriptFile | keys::ScriptBlock, 0, 0, true},
    {K::DatabaseQuery, "Database Query", 10, "DQ", 3, "frmDbiDbQuery",
     "Search the database for data. You can then use the returned results later in your script (see Result "
     "Variables), eg: in the Say Number module or as parameters to the program calles in a Run Program module.",
     T::Outcome, 0, keys::Query, 1400, 1400, true},
    {K::TimeSwitch, "Time Switch", 12, "TS", 15, "frmDbiTimeSwitch",
     "If current time is within the time range specifed in this module then the \"True\" path is taken, otherwise "
     "the \"False\" path is taken.",
     T::TrueFalse, 0, keys::TimeWindow, 0, 0, true},
    {K::Evaluate, "Evaluate", 13, "E", 6, "frmDbiEvalExpr",
     "Evaluate the Result Variable specified, and select the path which matches the current value of the Result "
     "Variable",
     T::TrueFalse, 0, keys::Expression, 0, 0, true},
    {K::SendEmail, "Send Email", 9, "SE", 7, "frmDbiEmail", "Send email message and attachments.", T::Outcome, 0,
     keys::Email, 1800, 1800, true},
    {K::TransferCall, "Transfer Call", 6, "TC", 8, "frmDbiXfer", "Transfer call to the selected extension.", T::Outcome,
     0, keys::Transfer, 1901, 1922, true},
    {K::PhoneMessage, "Phone Message", 7, "PhM", 9, "frmDbiDialout",
     "Schedule a call to be made to a telephone number and run a HV script when the phone is answered.", T::SuccessFail,
     0, keys::Dialout, 0, 0, true},
    {K::PagerMessage, "Pager Message", 8, "PgM", 12, "frmDbiPage", "Send a message to a pager or mobile phone.",
     T::SuccessFail, 0, keys::Pager, 0, 0, true},
    {K::HangupCall, "Hangup the Call", 16, "HTC", 11, "frmDbiHangupCall", "Hangup the call.", T::None, 0, 0, 0, 0,
     true},
    {K::Dde, "DDE", 15, "D", 13, "frmDbiDde", "Execute a DDE command or Poke data using DDE.", T::Outcome, 0, keys::Dde,
     0, 0, true},
    {K::DialAndConference, "Dial and Conference", 0, "DAC", 14, "frmDbiDialAndConferece",
     "Dial a telephone number and connect (conference) the current call to the new call.", T::CallEnd, 0,
     keys::Conference, 0, 0, false},
    {K::Tts, "TTS", 0, "T", 0, "", "", T::None, 0, keys::TtsText, 0, 0, false},
}};

// The rows stand in the order of the kinds.
constexpr bool RowsInKindOrder() {
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (static_cast<std::size_t>(kTypes[i].kind) != i) return false;
    return true;
}
static_assert(RowsInKindOrder(), "the module-type rows stand in the order of ModuleKind");

} // namespace

const std::array<ModuleTypeInfo, kModuleTypeCount>& ModuleTypes() { return kTypes; }

const ModuleTypeInfo& ModuleTypeOf(ModuleKind kind) { return kTypes[static_cast<std::size_t>(kind)]; }

const ModuleTypeInfo* FindModuleType(std::string_view name) {
    for (const ModuleTypeInfo& t : kTypes)
        if (name == t.name) return &t;
    return nullptr;
}

const ModuleTypeInfo* FindModuleTypeNoCase(std::string_view name) {
    for (const ModuleTypeInfo& t : kTypes)
        if (hvbase::EqualsNoCase(name, t.name)) return &t;
    return nullptr;
}

const ModuleTypeInfo* ModuleTypeOnPalette(int button) {
    if (button < 2) return nullptr;
    for (const ModuleTypeInfo& t : kTypes)
        if (t.paletteButton == button) return &t;
    return nullptr;
}

} // namespace hvcommon
