#pragma once
// The module types of the scripts, in one table: the name a script's "Type="
// line gives, the palette button and the picture the designer shows, the
// property dialog it opens, the description of a new module, the triggers of
// its path editor, the extra path destinations it offers, the groups of keys
// the script file holds for it and the line states the engine's handlers of
// that type own. The engine's module registry takes its names and state
// ranges from here; the designer's palette, dialog dispatch, writer and
// rules take everything else, so that neither compares type names itself.
//
// A new type is one row here (plus, in the engine, its module file, and in
// the designer, its dialog).
#include <array>
#include <cstdint>
#include <string_view>

namespace hvcommon {

enum class ModuleKind : std::uint8_t {
    Play,
    Record,
    GetNumbers,
    SayNumbers,
    RunProgram,
    RunVbScript,
    DatabaseQuery,
    TimeSwitch,
    Evaluate,
    SendEmail,
    TransferCall,
    PhoneMessage,
    PagerMessage,
    HangupCall,
    Dde,
    // Designer-only types: the designer keeps and writes them; the engine
    // runs no such module.
    DialAndConference,
    Tts,
};

// The trigger items of a type's path editor.
enum class TriggerSet : std::uint8_t {
    None,
    Digits, // "Digit 1" .. "Digit #", "Timeout"
    Numbers, // "Success", "Fail", "Timeout", "Digit *", "exact_number"
    Outcome, // "Success", "Fail", "Timeout"
    SuccessFail, // "Success", "Fail"
    CallEnd, // "Call End", "Busy", ... of a dialled call
    TrueFalse, // "True", "False", "Insert Result Here"
};

// The groups of keys the script file holds for a module of a type, in the
// order the writer puts them (a type's groups follow this order).
namespace keys {
constexpr std::uint32_t Prompts = 1u << 0; // PlayFile1..10, Replay
constexpr std::uint32_t TtsText = 1u << 1; // strTtsText
constexpr std::uint32_t Recording = 1u << 2; // RecFile, PlayTone
constexpr std::uint32_t NumberEntry = 1u << 3; // GetNbrLen_Min/Max, Confirm
constexpr std::uint32_t SayAs = 1u << 4; // SayNbrType
constexpr std::uint32_t Program = 1u << 5; // ProgramToRun, RunHoldPlay, RunMode, RunWait
constexpr std::uint32_t Query = 1u << 6; // PlayFile1, DbDatabase, DbUser, DbConnectString, DbSql
constexpr std::uint32_t Expression = 1u << 7; // Expression, ExprNewRV, ExprStoreRV, ExprStoreInGlobalRV
constexpr std::uint32_t Email = 1u << 8; // strEmail..., lEmail..., iEmail...
constexpr std::uint32_t TimeWindow = 1u << 9; // iTimeSwitch_Type, sTimeSwitch_..., dTimeSwitch_...
constexpr std::uint32_t Transfer = 1u << 10; // strXferDestExt, iXfer..., sXfer...
constexpr std::uint32_t Dialout = 1u << 11; // sDialPhone0..2 and the other sDial... keys
constexpr std::uint32_t Conference = 1u << 12; // sDnc...0
constexpr std::uint32_t ScriptFile = 1u << 13; // VbsFileToRun, VbsWait
constexpr std::uint32_t ScriptBlock = 1u << 14; // VbScript= block, VbsHoldPlay
constexpr std::uint32_t Dde = 1u << 15; // strDdeType, strDdeLinkTopic, strDdeLinkItem, strDdeCommand
constexpr std::uint32_t Pager = 1u << 16; // PagerType, PagerTelNbr, PagerId, ...
} // namespace keys

// The destinations a type's path editor offers beside the modules and the
// voicemail destinations.
namespace actions {
constexpr std::uint8_t Playback = 1u << 0; // the play actions (pause, skip, ...)
constexpr std::uint8_t Recording = 1u << 1; // "RECORD ACTION - Pause", "... - Resume"
} // namespace actions

struct ModuleTypeInfo {
    ModuleKind kind;
    const char* name; // as "Type=" holds it
    // The designer's palette button (2 to 16; 1 is the arrow); 0 for a type
    // without one.
    int paletteButton;
    // The short label of the type's picture (palette button and module box):
    // no two types share one.
    const char* label;
    std::int16_t icon; // the picture's colour
    const char* dialogForm; // the property dialog's form name; "" for none
    const char* description; // of a new module; "" for none
    TriggerSet triggers;
    std::uint8_t pathActions; // actions::...
    std::uint32_t keyGroups; // keys::...
    // The line states the engine's handlers of this type own, first to last
    // (both 0: none); whether the engine runs the type at all.
    std::int32_t firstState;
    std::int32_t lastState;
    bool engineRuns;
};

constexpr std::size_t kModuleTypeCount = 17;
const std::array<ModuleTypeInfo, kModuleTypeCount>& ModuleTypes();

// The row of a type.
const ModuleTypeInfo& ModuleTypeOf(ModuleKind kind);
inline const char* ModuleTypeName(ModuleKind kind) { return ModuleTypeOf(kind).name; }
// The row of a type name as the designer reads it (the exact name);
// nullptr for a name of no type.
const ModuleTypeInfo* FindModuleType(std::string_view name);
// The same without regard to case, as the engine takes a script's type.
const ModuleTypeInfo* FindModuleTypeNoCase(std::string_view name);
// The type on a palette button (2 to 16); nullptr for the arrow or another
// number.
const ModuleTypeInfo* ModuleTypeOnPalette(int button);

} // namespace hvcommon
