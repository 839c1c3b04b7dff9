// CreateObject("Halvern.CommandLink"): a late-bound proxy of the engine's
// CommandLink object over the local automation link.
#pragma once

#include <string>

#include "ipc/Link.h"
#include "vbscript/Variant.h"

namespace hvscript {

class CommandLinkProxy : public vbs::Object {
public:
    // Connects to the engine of the current program folder; throws
    // ScriptError 429 with the reason when none serves it.
    CommandLinkProxy();
    std::string TypeName() const override { return "CommandLink"; }
    // Any member name with any arguments; changed arguments are written back.
    vbs::Variant Invoke(const vbs::MemberName& name, vbs::InvokeKind kind, vbs::ArgList& args) override;

    void Subscribe();
    bool NextEvent(ipc::Event& out, int timeoutMs);

private:
    ipc::Client client_;
};

ipc::Json ToJson(const vbs::Variant& v);
vbs::Variant FromJson(const ipc::Json& j);

} // namespace hvscript
