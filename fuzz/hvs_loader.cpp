// The script loader: a call-flow script file (plain .hvs or protected .hvp)
// read into the script store, then freed again.
//
// Input: one mode character, then the file's bytes. The mode's low three bits
// choose (mode & 1) a protected file, (mode & 2) the designer's store and
// caller (else the engine's), (mode & 4) for a protected file: the bytes are
// enciphered with the store's key before they are written, so that the
// fuzzer works on the deciphered text (else the bytes are the file as it
// lies, and are deciphered as they are). Seeds start with '0'..'7'.
//
// Checked: the documented results only; a loaded script has modules; the
// script record goes back to the pool; and, since readers of scripts accept
// a bare LF as a line end, a text without CR loads as the same text with
// CR LF line ends does.
#include <hvbase/TraceSink.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/modHvsStore.h>

#include <cstdlib>

#include "FuzzUtil.h"

namespace {

template <hvcommon::StoreVariant V>
std::string Summary(const hvcommon::HvsStore<V>& store, std::int16_t idx) {
    std::string out = "result " + std::to_string(idx > 0 ? 1 : idx) + "\n";
    if (idx <= 0) return out;
    const hvcommon::HvsRecord& s = store.Hvs(idx);
    out += "count " + std::to_string(s.iHvmCount) + "\nstart " + s.StartModule + "\nversion " + s.Version + "\n";
    for (std::int16_t m = s.iFirstHvm; m > 0; m = store.Hvm(m).iNextHvm) {
        const auto& r = store.Hvm(m);
        out += "[" + r.Title + "] " + r.Type + "|" + r.Txt + "|" + r.VbScript + "|" + r.PathBlock + "|" + r.VbsHoldPlay;
        for (const std::string& f : r.strPlayFile) out += "|" + f;
        out += "\n";
    }
    return out;
}

// Loads the bytes as the script file and returns what was read.
template <hvcommon::StoreVariant V>
std::string LoadOnce(hvcommon::HvsStore<V>& store, bool isProtected, bool encipher, std::string_view bytes) {
    const std::string name = isProtected ? "Scripts\\fuzz.hvp" : "Scripts\\fuzz.hvs";
    const std::string fsPath = hvfuzz::TempFolder() + (isProtected ? "/Scripts/fuzz.hvp" : "/Scripts/fuzz.hvs");
    if (isProtected && encipher)
        hvfuzz::WriteFile(fsPath, hvcommon::EncipherText(bytes, store.sProtectedScriptKey));
    else
        hvfuzz::WriteFile(fsPath, bytes);

    const std::int16_t freeBefore = store.iFirstFreeHvs;
    const char* caller = V == hvcommon::StoreVariant::Designer ? hvcommon::kCallerDesigner : hvcommon::kCallerEngine;
    const std::int16_t idx = store.HvsScriptLoad(nullptr, name, caller);
    const std::string summary = Summary(store, idx);
    if (idx > 0) {
        // What a loaded script promises: a first module, and a start module
        // that is one of its modules' titles.
        const hvcommon::HvsRecord& s = store.Hvs(idx);
        if (s.iFirstHvm <= 0 || s.iHvmCount <= 0) hvfuzz::Fail("a loaded script without modules");
        store.HvsScriptFree(idx);
    } else if (idx != -1 && idx != -4 && idx != -5 && idx != -8 && idx != -10) {
        hvfuzz::Fail("HvsScriptLoad returned a result it does not document");
    }
    // Every record taken for the load is back on the free list.
    if (store.iFirstFreeHvs != freeBefore) hvfuzz::Fail("the script record was not returned to the pool");
    return summary;
}

template <hvcommon::StoreVariant V>
void Check(hvcommon::HvsStore<V>& store, bool isProtected, bool encipher, std::string_view bytes) {
    const std::string asIs = LoadOnce(store, isProtected, encipher, bytes);
    // The plain text is what the fuzzer wrote unless it is a raw protected file.
    const bool plainText = !isProtected || encipher;
    if (!plainText || bytes.find('\r') != std::string_view::npos || bytes.find('\n') == std::string_view::npos) return;
    std::string crlf;
    for (char c : bytes) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    if (LoadOnce(store, isProtected, encipher, crlf) != asIs)
        hvfuzz::Fail("a script with LF line ends loads otherwise than with CR LF");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("HV_HOME", hvfuzz::TempFolder().c_str(), 1);
    hvbase::SetTraceSink([](const std::string&) {});
    hvcommon::SetDialogsHeadless(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // One store of each kind for the life of the process, as a program has:
    // each load is freed again, so what a load leaves behind shows up in the
    // next one.
    static auto* engine = new hvcommon::ScriptStore;
    static auto* designer = new hvcommon::DesignerScriptStore;
    const unsigned mode = data[0] & 7u;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool isProtected = (mode & 1u) != 0;
    const bool encipher = (mode & 4u) != 0;
    if (mode & 2u)
        Check(*designer, isProtected, encipher, bytes);
    else
        Check(*engine, isProtected, encipher, bytes);
    return 0;
}
