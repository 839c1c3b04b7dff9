// Texts that come from outside and are read with the tag-text scanners: an
// arrival of the TCP CTI link (sockCtiLink_DataArrival), a drop file's text
// entry and XML entry (DialListParseInputTXT, DialListParseInputXML), and
// the scanners themselves (MarkerFinder, GetXmlSection).
//
// Input: a selector character, then the text: 'c' a CTI arrival, 't' a drop
// file's text line, 'x' a drop file's XML entry, anything else the scanners
// over the text (the first line of it the marker, the rest the text).
//
// Checked: a caller id the CTI link hands on is one the board would take,
// whether the arrival is read whole or in two reads; a
// parsed entry's number holds no control character; a marker finder asked
// from positions going back and forth answers as a search from each
// position does; the sections of a text are found in turn, each inside the
// text and after the one before.
#include "dialout/DialListLib.h"
#include "dialout/srLibDialout.h"
#include "links/modCtiLink.h"
#include <hvcommon/VmTagText.h>

#include "EngineLine.h"

namespace {

void Scanners(std::string_view all) {
    const std::size_t eol = all.find('\n');
    const std::string_view marker = all.substr(0, std::min<std::size_t>(eol, 16));
    const std::string_view text = eol == std::string_view::npos ? all : all.substr(eol + 1);
    hvcommon::MarkerFinder finder(text, marker);
    // Positions from the text's own bytes: forward and back, and past its end.
    std::int32_t at = 1;
    for (std::size_t i = 0; i < text.size() && i < 64; ++i) {
        at += static_cast<signed char>(text[i]) % 23;
        if (finder.From(at) != hvcommon::InStrNoCase(at, text, marker)) hvfuzz::Fail("marker finder differs");
    }
    std::string tag;
    for (char c : marker)
        if (c != '<' && c != '>' && c != '/') tag += c;
    if (tag.empty()) return;
    std::int32_t pos = 1;
    for (int n = 0; n < 1000; ++n) {
        const std::int32_t before = pos;
        const std::string section = hvcommon::GetXmlSection(text, pos, tag);
        if (pos == before) break;
        if (pos < before || static_cast<std::size_t>(pos) > text.size()) hvfuzz::Fail("section position out of turn");
        if (section.size() > text.size()) hvfuzz::Fail("section longer than its text");
        ++pos;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    hvfuzz::StartEngineLine(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::string text(all.substr(1));
    HvEngine& e = hvfuzz::Engine();
    switch (all[0]) {
    case 'c': {
        e.iLineDevicesControlled = 4;
        auto check = [&] {
            for (std::int16_t id = 1; id <= 4; ++id) {
                if (!CallerIdAcceptable(e.lineState[id].strCallerIdNbr_LastCidMessage))
                    hvfuzz::Fail("a caller id the board would refuse was taken");
                e.lineState[id].strCallerIdNbr_LastCidMessage.clear();
            }
        };
        (void)sockCtiLink_DataArrival(e, text);
        check();
        // The same text in two reads cut at its middle, the first one's
        // rest read on with the second, as the link reads them.
        const std::string first = text.substr(0, text.size() / 2);
        std::size_t taken = 0;
        (void)sockCtiLink_DataArrival(e, first, &taken);
        if (taken > first.size()) hvfuzz::Fail("an arrival taken beyond its end");
        (void)sockCtiLink_DataArrival(e, first.substr(taken) + text.substr(first.size()), &taken);
        check();
        break;
    }
    case 't':
    case 'x': {
        std::string line = text;
        const std::int16_t parsed = all[0] == 't' ? DialListParseInputTXT(e, line) : DialListParseInputXML(e, text);
        if (parsed == 1 && !PhoneNumberAcceptable(Dialout(e).entries[1].PhoneNumber))
            hvfuzz::Fail("a number with control characters was parsed");
        break;
    }
    default: Scanners(all.substr(1)); break;
    }
    return 0;
}
