#pragma once
// The voicemail side's module type and call hooks.
#include "line/ModuleRegistry.h"

namespace engine {

// Send Email (modSendEmail.cpp), which queues its message in the e-mail queue.
ModuleType SendEmailModuleType();

} // namespace engine
