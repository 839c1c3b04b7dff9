#pragma once
// The module types of this folder, one function each (defined in the type's
// own file), and their list. A new type: its file with its start, its states
// and its ModuleType function, and one line in the list below. The types of
// a subsystem (Transfer Call, Phone and Pager Message, Send Email) are listed
// in its own folder's registration.
#include "line/ModuleRegistry.h"

namespace engine {

#define HV_BUILT_IN_MODULE_TYPES(X)                                                                                    \
    X(PlayModuleType)                                                                                                  \
    X(RecordModuleType)                                                                                                \
    X(GetNumbersModuleType)                                                                                            \
    X(SayNumbersModuleType)                                                                                            \
    X(RunProgramModuleType)                                                                                            \
    X(RunVbScriptModuleType)                                                                                           \
    X(DatabaseQueryModuleType)                                                                                         \
    X(TimeSwitchModuleType)                                                                                            \
    X(EvaluateModuleType)                                                                                              \
    X(HangupModuleType)                                                                                                \
    X(DdeModuleType)

#define HV_DECLARE_MODULE_TYPE(fn) ModuleType fn();
HV_BUILT_IN_MODULE_TYPES(HV_DECLARE_MODULE_TYPE)
#undef HV_DECLARE_MODULE_TYPE

} // namespace engine
