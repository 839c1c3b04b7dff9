#include <hvtesting/ScriptedDialogs.h>

#include <gtest/gtest.h>

namespace hvtesting {

ScriptedDialogs::ScriptedDialogs(std::vector<hvcommon::DialogAnswer> answers)
    : script_(std::make_shared<hvcommon::DialogScript>(std::move(answers))) {
    script_->SetFailureHandler([](const std::string& text) { ADD_FAILURE() << "dialog: " << text; });
    hvcommon::InstallDialogs(); // the Qt-free code's boxes come here too
    previous_ = hvcommon::SetDialogScript(script_);
}

ScriptedDialogs::~ScriptedDialogs() {
    hvcommon::SetDialogScript(previous_);
    if (const std::size_t left = script_->Remaining(); left > 0) {
        ADD_FAILURE() << "dialog: " << left << " scripted answer(s) left unused";
    }
}

void ScriptedDialogs::Add(hvcommon::DialogAnswer answer) { script_->Add(std::move(answer)); }

std::vector<hvcommon::DialogRecord> ScriptedDialogs::Asked() const { return script_->Asked(); }

std::vector<std::string> ScriptedDialogs::Failures() const { return script_->Failures(); }

std::size_t ScriptedDialogs::Remaining() const { return script_->Remaining(); }

} // namespace hvtesting
