// The VB value functions that read outside text: CDate / IsDate (and the
// date's text again), Val and the number reading, Format of text, numbers
// and dates, and Like.
//
// Input: one selector character, then the arguments cut at 0x00:
//   'd' text                  IsDate, CDate, DateValue, TimeValue; a date's
//                             CStr reads back as the same date
//   'v' text                  Val, IsNumeric, CDbl
//   'f' text 0x00 pattern     Format of text
//   'n' 8 bytes, pattern      Format and FormatDate of a double (its 8 bytes)
//   'l' text 0x00 pattern     Like, binary and text compare
// Any other selector is taken as 'd'. Only a VbError may leave a function.
#include <vbrt/Convert.h>
#include <vbrt/Dates.h>
#include <vbrt/Error.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "FuzzUtil.h"

namespace {

template <class F>
auto Try(F&& f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (const vbrt::VbError&) {
        return std::nullopt;
    }
}

void Dates(std::string_view text) {
    for (int year : {0, 2026}) {
        const bool isDate = vbrt::IsDate(text, year);
        const std::optional<double> parsed = vbrt::parseDate(text, year);
        if (isDate != parsed.has_value()) hvfuzz::Fail("IsDate and parseDate disagree");
        const auto viaCDate = Try([&] { return vbrt::CDate(text, year); });
        if (viaCDate.has_value() != isDate) hvfuzz::Fail("IsDate and CDate disagree");
        (void)Try([&] { return vbrt::DateValue(text, year); });
        (void)Try([&] { return vbrt::TimeValue(text, year); });
        if (!parsed) continue;
        if (!vbrt::isValidDate(*parsed)) hvfuzz::Fail("CDate gave a date outside the date range");
        // The date as text, and back: the same date to the second.
        const std::string shown = vbrt::CStrDate(*parsed);
        const std::optional<double> again = vbrt::parseDate(shown, year);
        if (!again) hvfuzz::Fail("the text of a date is no date");
        if (std::fabs(*again - *parsed) > 1.0 / 86400) hvfuzz::Fail("the text of a date reads as another date");
    }
}

void Numbers(std::string_view text) {
    (void)Try([&] { return vbrt::Val(text); });
    std::size_t consumed = 0;
    (void)Try([&] { return vbrt::leadingNumber(text, &consumed); });
    if (consumed > text.size()) hvfuzz::Fail("leadingNumber read past the text");
    const auto number = Try([&] { return vbrt::toNumber(text); });
    const bool numeric = vbrt::IsNumeric(text);
    if (number && number->has_value() != numeric) hvfuzz::Fail("IsNumeric and toNumber disagree");
    (void)Try([&] { return vbrt::CDbl(text); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char selector = static_cast<char>(data[0]);
    const auto args = hvfuzz::SplitInput(data + 1, size - 1, 2);
    switch (selector) {
    case 'v': Numbers(args[0]); break;
    case 'f': (void)Try([&] { return vbrt::Format(args[0], args[1]); }); break;
    case 'n': {
        if (size < 1 + sizeof(double)) break;
        double value = 0;
        std::memcpy(&value, data + 1, sizeof value);
        const std::string_view pattern(reinterpret_cast<const char*>(data) + 1 + sizeof value, size - 1 - sizeof value);
        (void)Try([&] { return vbrt::Format(value, pattern); });
        (void)Try([&] { return vbrt::FormatDate(value, pattern); });
        break;
    }
    case 'l':
        (void)Try([&] { return vbrt::Like(args[0], args[1], vbrt::Compare::Binary); });
        (void)Try([&] { return vbrt::Like(args[0], args[1], vbrt::Compare::Text); });
        break;
    default:
        Dates(std::string_view(reinterpret_cast<const char*>(data) + (selector == 'd' ? 1 : 0),
                               size - (selector == 'd' ? 1 : 0)));
    }
    return 0;
}
