#include <hvcommon/HvsValues.h>

#include <hvcommon/HvClock.h>
#include <vbrt/Convert.h>
#include <vbrt/Dates.h>

namespace hvcommon::hvsval {

std::int16_t ToInt16(std::string_view text) { return vbrt::CInt(text); }
std::int32_t ToInt32(std::string_view text) { return vbrt::CLng(text); }
std::int16_t ToInt16(double value) { return vbrt::CInt(value); }
std::int32_t ToInt32(double value) { return vbrt::CLng(value); }
double ToDouble(std::string_view text) { return vbrt::CDbl(text); }
double LeadingNumber(std::string_view text) { return vbrt::Val(text); }
double Floor(double value) { return vbrt::Int(value); }

double ToDate(std::string_view text) { return vbrt::CDate(text, VbDateToParts(Clock::Now()).year); }

std::string DateTimeText(double vbDate) { return vbrt::CStrDate(vbDate); }

} // namespace hvcommon::hvsval
