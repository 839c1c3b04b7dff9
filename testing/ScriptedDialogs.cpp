#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace hvtest {

ScriptedDialogs::ScriptedDialogs(std::vector<hv::DialogAnswer> answers)
    : script_(std::make_shared<hv::DialogScript>(std::move(answers))) {
    script_->SetFailureHandler([](const std::string& text) { ADD_FAILURE() << "dialog: " << text; });
    previous_ = hv::SetDialogScript(script_);
}

ScriptedDialogs::~ScriptedDialogs() {
    hv::SetDialogScript(previous_);
    if (const std::size_t left = script_->Remaining(); left > 0) {
        ADD_FAILURE() << "dialog: " << left << " scripted answer(s) left unused";
    }
}

void ScriptedDialogs::Add(hv::DialogAnswer answer) { script_->Add(std::move(answer)); }

std::vector<hv::DialogRecord> ScriptedDialogs::Asked() const { return script_->Asked(); }

std::vector<std::string> ScriptedDialogs::Failures() const { return script_->Failures(); }

std::size_t ScriptedDialogs::Remaining() const { return script_->Remaining(); }

} // namespace hvtest
