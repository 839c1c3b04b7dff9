// CreateObject("Halvern.CommandLink"): a late-bound proxy of the engine's
// CommandLink object over the local automation link.
#pragma once

#include <string>

#include <hvipc/Link.h>
#include <vbscript/Variant.h>

namespace hvscript {

class CommandLinkProxy : public vbscript::Object {
public:
    // Connects to the engine of the current program folder; throws
    // ScriptError 429 with the reason when none serves it.
    CommandLinkProxy();
    std::string TypeName() const override { return "CommandLink"; }
    // Any member name with any arguments; changed arguments are written back.
    vbscript::Variant Invoke(const vbscript::MemberName& name, vbscript::InvokeKind kind,
                             vbscript::ArgList& args) override;

    void Subscribe();
    bool NextEvent(hvipc::Event& out, int timeoutMs);

private:
    hvipc::Client client_;
};

// The other creatable classes of the engine's library, "Halvern.classDialOutQueADO",
// "Halvern.CtiTsapi" and "Halvern.classCtiMessages": they have no members, so
// creating one does nothing and needs no engine; any member call raises 438.
class MemberlessClass : public vbscript::Object {
public:
    explicit MemberlessClass(std::string name) : name_(std::move(name)) {}
    std::string TypeName() const override { return name_; }

private:
    std::string name_;
};

// One of those classes by its ProgID (any case); null for any other ProgID.
vbscript::Ref<vbscript::Object> NewMemberlessClass(const std::string& progId);

// A script's value as the link carries it (type mismatch, error 13, for an
// object or an array of more than one dimension), and back.
hvipc::Value ToLinkValue(const vbscript::Variant& v);
vbscript::Variant FromLinkValue(const hvipc::Value& v);

} // namespace hvscript
