#include <hvcommon/modLineText.h>

#include <array>
#include <cstdio>

namespace hvcommon {

std::string_view GetNextLineFromString(std::string_view& text) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
        const std::string_view line = text;
        text = {};
        return line;
    }
    const std::size_t end = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(lf + 1);
    return line;
}

std::string GetNextLineFromString(std::string& text) {
    std::string_view view(text);
    std::string line(GetNextLineFromString(view));
    text.erase(0, text.size() - view.size());
    return line;
}

std::string TapiMediaModeNames(const std::int32_t& mediaModes) {
    static const char* const names[] = {"UNKNOWN", "INTERACTIVEVOICE", "AUTOMATEDVOICE", "DATAMODEM", "G3FAX", "TDD",
                                        "G4FAX",   "DIGITALDATA",      "TELETEX",        "VIDEOTEX",  "TELEX", "MIXED",
                                        "ADSI"};
    std::string out;
    for (int bit = 1; bit <= 13; ++bit) {
        if (static_cast<std::uint32_t>(mediaModes) & (1u << bit)) {
            out += '\t';
            out += names[bit - 1];
        }
    }
    return out;
}

namespace {

// Line device errors from 0x80000001 on; nullptr where no error has the value.
constexpr std::array<const char*, 0x5C> kLineErrors = {"ALLOCATED",
                                                       "BADDEVICEID",
                                                       "BEARERMODEUNAVAIL",
                                                       nullptr,
                                                       "CALLUNAVAIL",
                                                       "COMPLETIONOVERRUN",
                                                       "CONFERENCEFULL",
                                                       "DIALBILLING",
                                                       "DIALDIALTONE",
                                                       "DIALPROMPT",
                                                       "DIALQUIET",
                                                       "INCOMPATIBLEAPIVERSION",
                                                       "INCOMPATIBLEEXTVERSION",
                                                       "INIFILECORRUPT",
                                                       "INUSE",
                                                       "INVALADDRESS",
                                                       "INVALADDRESSID",
                                                       "INVALADDRESSMODE",
                                                       "INVALADDRESSSTATE",
                                                       "INVALAPPHANDLE",
                                                       "INVALAPPNAME",
                                                       "INVALBEARERMODE",
                                                       "INVALCALLCOMPLMODE",
                                                       "INVALCALLHANDLE",
                                                       "INVALCALLPARAMS",
                                                       "INVALCALLPRIVILEGE",
                                                       "INVALCALLSELECT",
                                                       "INVALCALLSTATE",
                                                       "INVALCALLSTATELIST",
                                                       "INVALCARD",
                                                       "INVALCOMPLETIONID",
                                                       "INVALCONFCALLHANDLE",
                                                       "INVALCONSULTCALLHANDLE",
                                                       "INVALCOUNTRYCODE",
                                                       "INVALDEVICECLASS",
                                                       "INVALDEVICEHANDLE",
                                                       "INVALDIALPARAMS",
                                                       "INVALDIGITLIST",
                                                       "INVALDIGITMODE",
                                                       "INVALDIGITS",
                                                       "INVALEXTVERSION",
                                                       "INVALGROUPID",
                                                       "INVALLINEHANDLE",
                                                       "INVALLINESTATE",
                                                       "INVALLOCATION",
                                                       "INVALMEDIALIST",
                                                       "INVALMEDIAMODE",
                                                       "INVALMESSAGEID",
                                                       nullptr,
                                                       "INVALPARAM",
                                                       "INVALPARKID",
                                                       "INVALPARKMODE",
                                                       "INVALPOINTER",
                                                       "INVALPRIVSELECT",
                                                       "INVALRATE",
                                                       "INVALREQUESTMODE",
                                                       "INVALTERMINALID",
                                                       "INVALTERMINALMODE",
                                                       "INVALTIMEOUT",
                                                       "INVALTONE",
                                                       "INVALTONELIST",
                                                       "INVALTONEMODE",
                                                       "INVALTRANSFERMODE",
                                                       "LINEMAPPERFAILED",
                                                       "NOCONFERENCE",
                                                       "NODEVICE",
                                                       "NODRIVER",
                                                       "NOMEM",
                                                       "NOREQUEST",
                                                       "NOTOWNER",
                                                       "NOTREGISTERED",
                                                       "OPERATIONFAILED",
                                                       "OPERATIONUNAVAIL",
                                                       "RATEUNAVAIL",
                                                       "RESOURCEUNAVAIL",
                                                       "REQUESTOVERRUN",
                                                       "STRUCTURETOOSMALL",
                                                       "TARGETNOTFOUND",
                                                       "TARGETSELF",
                                                       "UNINITIALIZED",
                                                       "USERUSERINFOTOOBIG",
                                                       "REINIT",
                                                       "ADDRESSBLOCKED",
                                                       "BILLINGREJECTED",
                                                       "INVALFEATURE",
                                                       "NOMULTIPLEINSTANCE",
                                                       "INVALAGENTID",
                                                       "INVALAGENTGROUP",
                                                       "INVALPASSWORD",
                                                       "INVALAGENTSTATE",
                                                       "INVALAGENTACTIVITY",
                                                       "DIALVOICEDETECT"};

// Phone device errors from 0x90000001 on.
constexpr std::array<const char*, 0x23> kPhoneErrors = {"ALLOCATED",
                                                        "BADDEVICEID",
                                                        "INCOMPATIBLEAPIVERSION",
                                                        "INCOMPATIBLEEXTVERSION",
                                                        "INIFILECORRUPT",
                                                        "INUSE",
                                                        "INVALAPPHANDLE",
                                                        "INVALAPPNAME",
                                                        "INVALBUTTONLAMPID",
                                                        "INVALBUTTONMODE",
                                                        "INVALBUTTONSTATE",
                                                        "INVALDATAID",
                                                        "INVALDEVICECLASS",
                                                        "INVALEXTVERSION",
                                                        "INVALHOOKSWITCHDEV",
                                                        "INVALHOOKSWITCHMODE",
                                                        "INVALLAMPMODE",
                                                        "INVALPARAM",
                                                        "INVALPHONEHANDLE",
                                                        "INVALPHONESTATE",
                                                        "INVALPOINTER",
                                                        "INVALPRIVILEGE",
                                                        "INVALRINGMODE",
                                                        "NODEVICE",
                                                        "NODRIVER",
                                                        "NOMEM",
                                                        "NOTOWNER",
                                                        "OPERATIONFAILED",
                                                        "OPERATIONUNAVAIL",
                                                        nullptr,
                                                        "RESOURCEUNAVAIL",
                                                        "REQUESTOVERRUN",
                                                        "STRUCTURETOOSMALL",
                                                        "UNINITIALIZED",
                                                        "REINIT"};

std::string ErrorNameOf(std::uint32_t value) {
    if (value >= 0x80000001u && value <= 0x80000000u + kLineErrors.size()) {
        if (const char* n = kLineErrors[value - 0x80000001u]) return std::string("LINEERR_") + n;
    } else if (value >= 0x90000001u && value <= 0x90000000u + kPhoneErrors.size()) {
        if (const char* n = kPhoneErrors[value - 0x90000001u]) return std::string("PHONEERR_") + n;
    }
    return "UNKNOWN";
}

} // namespace

std::string TapiErrorName(const std::int32_t& result) {
    if (result >= 0) return std::to_string(result);
    const auto u = static_cast<std::uint32_t>(result);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", u);
    return ErrorNameOf(u) + " [" + hex + "]";
}

void LogTapiResult(const TraceLogHooks& log, std::int32_t lineId, const std::string& call, const std::int32_t& result) {
    log.TraceLog(1, lineId, call + " => " + (result < 0 ? TapiErrorName(result) : std::to_string(result)));
}

} // namespace hvcommon
