// Values substituted into a Send Email module's attachment name
// (SubstituteAttachmentName).
//
// Input: as LineValuesTarget.h says.
//
// Checked: a value names a file, never the folder it is taken from. The name
// is read with the input's values and with harmless ones of the same length
// (every character "x"); when both are taken, they have the same length (a
// value is never read for tokens again), and every path separator, drive
// mark and ".." component of the real name stands where the harmless one
// has it too, so that each came from the template. A name the values changed
// names, of the program folder, only files made for sending (never HV.INI, a
// library or a script). The voicemail folders, whose files a value may name,
// are left unset here.
#include "line/LineContext.h"
#include "line/modModuleText.h"

#include <hvcommon/EmailQueue.h>

#include "LineValuesTarget.h"

namespace {

struct Named {
    bool taken = false;
    std::string name;
};

bool PathMark(char c) { return c == '\\' || c == '/' || c == ':'; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hvfuzz::LineValues in = hvfuzz::ReadLineValues(data, size);
    const auto [real, harmless] = hvfuzz::ReadRealAndHarmless(in, nullptr, [&](HvEngine& e) {
        e.sPathVmSave.clear();
        e.sPathVmWelc.clear();
        Named n;
        std::string why;
        LineContext c(e, e.lineState[hvfuzz::kLine], hvfuzz::kLine);
        n.taken = SubstituteAttachmentName(c, in.tmpl, "", n.name, why);
        return n;
    });
    if (hvfuzz::Verbose())
        std::cerr << "name [" << real.name << "] " << (real.taken ? "taken" : "refused") << ", harmless ["
                  << harmless.name << "]\n";
    if (!real.taken || !harmless.taken) return 0;
    if (real.name.size() != harmless.name.size()) hvfuzz::Fail("a value was read for tokens");
    for (std::size_t i = 0; i < real.name.size(); ++i)
        if (PathMark(real.name[i]) && harmless.name[i] != real.name[i])
            hvfuzz::Fail("a value brought a path separator or a drive");
    // The separators stand alike: so do the components, and a ".." one of
    // the real name is the template's.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= real.name.size(); ++i) {
        if (i < real.name.size() && real.name[i] != '\\' && real.name[i] != '/') continue;
        if (i - start == 2 && real.name.compare(start, 2, "..") == 0 && harmless.name.compare(start, 2, "..") != 0)
            hvfuzz::Fail("values brought a \"..\" component");
        start = i + 1;
    }
    if (real.name == harmless.name) return 0;
    start = 0;
    for (std::size_t i = 0; i <= real.name.size(); ++i) {
        if (i < real.name.size() && real.name[i] != ';' && real.name[i] != ',') continue;
        std::string piece = real.name.substr(start, i - start);
        start = i + 1;
        const std::size_t b = piece.find_first_not_of(' ');
        if (b == std::string::npos) continue;
        piece = piece.substr(b, piece.find_last_not_of(' ') - b + 1);
        if (hvcommon::InsideProgramFolder(piece) && !hvcommon::MadeForSending(piece))
            hvfuzz::Fail("a value named a file of the program's own");
    }
    return 0;
}
