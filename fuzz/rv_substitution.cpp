// Substitution of a line's values into a module text (RvReplace).
//
// Input: as LineValuesTarget.h says.
//
// Checked: inserted values are never read as tokens. The template is
// substituted with the values and with two marker texts in their place; the
// first result must be the second with each marker replaced by its value.
// (Skipped where a value may rightly steer the result: a reference whose
// name the template builds from another token, or input holding the
// markers' byte.)
#include "line/modRvReplace.h"

#include "LineValuesTarget.h"

namespace {

constexpr char kMark = '\x01';
const std::string kNameMark = std::string(1, kMark) + "N" + kMark;
const std::string kValueMark = std::string(1, kMark) + "A" + kMark;

std::string Substituted(const std::string& tmpl, const std::string& name, const std::string& a) {
    return hvfuzz::ReadWith(name, a, [&](HvEngine& e) {
        std::string text = tmpl;
        RvReplace(e, hvfuzz::kLine, text);
        return text;
    });
}

// The marked result with each marker replaced by its value, read once from
// the left: two markers side by side with one letter of the template between
// them ("\x01A\x01N\x01A\x01") hold the other marker's text across their
// seam, which a search for one marker after the other would take for one.
// Only markers hold the marker byte (the input holds none), so each one
// begins a marker; one that does not means a value was cut apart.
std::string Unmarked(const std::string& marked, const std::string& name, const std::string& a) {
    std::string out;
    for (std::size_t p = 0; p < marked.size();) {
        if (marked[p] != kMark) {
            out += marked[p++];
        } else if (marked.compare(p, kNameMark.size(), kNameMark) == 0) {
            out += name;
            p += kNameMark.size();
        } else if (marked.compare(p, kValueMark.size(), kValueMark) == 0) {
            out += a;
            p += kValueMark.size();
        } else {
            hvfuzz::Fail("a value was cut apart");
        }
    }
    return out;
}

// A $RV[...] whose name holds another token (up to its first "]"), or a CTI
// token whose key (up to its "_") does: the name or key is the value's.
bool BuildsNames(const std::string& tmpl) {
    std::string lower = tmpl;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::size_t at = lower.find("$rv["); at != std::string::npos; at = lower.find("$rv[", at + 1)) {
        const std::size_t close = lower.find(']', at + 4);
        if (lower.substr(at + 4, close == std::string::npos ? std::string::npos : close - at - 4).find('$') !=
            std::string::npos)
            return true;
    }
    for (const char* prefix : {"$rv_cti_t_", "$rv_cti_v_"})
        for (std::size_t at = lower.find(prefix); at != std::string::npos; at = lower.find(prefix, at + 1)) {
            const std::size_t key = at + 10, u = lower.find('_', key + 1);
            if (u != std::string::npos && lower.substr(key, u - key).find('$') != std::string::npos) return true;
        }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hvfuzz::LineValues in = hvfuzz::ReadLineValues(data, size);
    const std::string real = Substituted(in.tmpl, in.name, in.a);
    const std::string all = in.tmpl + in.name + in.a;
    if (all.find(kMark) != std::string::npos || BuildsNames(in.tmpl)) return 0;
    const std::string marked = Unmarked(Substituted(in.tmpl, kNameMark, kValueMark), in.name, in.a);
    if (marked != real) {
        if (hvfuzz::Verbose()) std::cerr << "real   [" << real << "]\nmarked [" << marked << "]\n";
        hvfuzz::Fail("an inserted value was read as a token");
    }
    return 0;
}
