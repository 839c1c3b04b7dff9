// The objects the script host gives to CreateObject, and helpers for
// writing such objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <vbscript/Variant.h>

namespace hvscript {

using vbscript::ArgList;
using vbscript::InvokeKind;
using vbscript::MemberName;
using vbscript::Ref;
using vbscript::Variant;

// Argument helpers: missing arguments (written as ",,") count as absent.
bool Has(const ArgList& a, size_t i);
void Need(const ArgList& a, size_t min, size_t max);
std::string StrArg(const ArgList& a, size_t i);
int32_t LongArg(const ArgList& a, size_t i, int32_t dflt);
bool BoolArg(const ArgList& a, size_t i, bool dflt);

// A read-only list of values: Count, Item(i), For Each.
class ValueList : public vbscript::Object {
public:
    ValueList(std::string typeName, std::vector<Variant> items)
        : type_(std::move(typeName)), items_(std::move(items)) {}
    std::string TypeName() const override { return type_; }
    Variant Invoke(const MemberName& name, InvokeKind kind, ArgList& args) override;
    void Enumerate(std::vector<Variant>& out) override { out = items_; }

private:
    std::string type_;
    std::vector<Variant> items_;
};

Ref<vbscript::Object> NewDictionary();
Ref<vbscript::Object> NewFileSystemObject();
Ref<vbscript::Object> NewShell();

// A file-system path from a script's path text: "\" becomes "/", the case
// of existing components is resolved, a relative path is taken from the
// current folder.
std::string ScriptPath(const std::string& text);

// Text written to the standard streams (StdOut / StdErr objects).
Ref<vbscript::Object> NewStdStream(int fd);

} // namespace hvscript
