// The board-call helper: one form for the channel stop and close and their
// lines, and Global Call's own texts for its failures (the "err" line after
// a failed request, the labelled trace lines of the fatal error handling,
// and the result and error details of an event).
#include "BoardCall.h"

#include <vector>

#include "CodeTables.h"
#include "TraceLog.h"

namespace zktel {

namespace {

constexpr std::size_t kTextLimit = 999;

std::string Cut(std::string text) {
    if (text.size() > kTextLimit) text.resize(kTextLimit);
    return text;
}

std::string TraceLabel(int kind) {
    switch (kind) {
    case 0: return " [NON_GC_APIERR]: ";
    case 1: return " [EVENT]:\t\t ";
    case 2: return " [GC_APICALL]: ";
    case 3: return " [GC_APIERR]:\t ";
    case 4: return " [STATE]:\t\t ";
    case 5: return " [GC_RESULT_INFO]: ";
    case 6:
    case 7: return " [MISC]:\t\t ";
    default: return Fmt(" [UNEXPECTED LOG TYPE %d]:\t", kind);
    }
}

} // namespace

std::string BoardErrorText(long device) { return Fmt("[%li]:[%s]", ATDV_LASTERR(device), Text(ATDV_ERRMSGP(device))); }

std::string StopChannel(TraceLog& log, int line, int chdev, std::string_view callLine, int okLevel,
                        const std::string& okLine) {
    if (!callLine.empty()) log.MsgLevel(7, line, callLine);
    if (dx_stopch(chdev, EV_ASYNC) != 0) {
        std::string text = Fmt("      dx_stopch %i error %s", chdev, BoardErrorText(chdev).c_str());
        log.MsgLevel(1, line, text);
        return text;
    }
    if (okLevel > 0) log.MsgLevel(okLevel, line, okLine.empty() ? Fmt("      dx_stopch %i ok", chdev) : okLine);
    return "";
}

std::string CloseChannel(TraceLog& log, int chdev) {
    if (dx_close(chdev) == -1) {
        std::string text = Fmt("dlgc  dx_close(%i) error, dx_fileerrno=%i", chdev, dx_fileerrno());
        log.Msg(text);
        return text;
    }
    log.MsgLevel(10, chdev, Fmt("dlgc  dx_close(%i) ok", chdev));
    return "";
}

GcError LastGcError() {
    GcError e;
    gc_ErrorValue(&e.gcValue, &e.ccLibId, &e.ccValue);
    if (gc_ResultMsg(0, e.gcValue, &e.gcText) != 0) e.gcText = nullptr;
    if (gc_ResultMsg(e.ccLibId, e.ccValue, &e.ccText) != 0) e.ccText = nullptr;
    return e;
}

void GcTraceLine(TraceLog& log, int kind, METAEVENT* event, const std::string& text) {
    const std::string labelled = Cut(TraceLabel(kind) + text);
    // The error or result details, each a line of its own under the label's.
    std::vector<std::string> details;
    if (kind == 3) {
        GC_INFO info{};
        if (gc_ErrorInfo(&info) == 0)
            details = {std::string("\t\t\t\t\t GC ERROR: ") + Text(info.gcMsg),
                       std::string("\t\t\t\t\t CC Name: ") + Text(info.ccLibName),
                       std::string("\t\t\t\t\t CC ERROR: ") + Text(info.ccMsg)};
    } else if (kind == 5) {
        GC_INFO info{};
        if (event && gc_ResultInfo(event, &info) >= 0)
            details = {std::string("\t\t\t\t\t GC Result: ") + Text(info.gcMsg),
                       std::string("\t\t\t\t\t CC Name: ") + Text(info.ccLibName),
                       std::string("\t\t\t\t\t CC Result: ") + Text(info.ccMsg)};
    }
    if (details.empty()) {
        log.Msg(Cut(labelled + "  "));
        return;
    }
    log.Msg(Cut(labelled + " " + details[0]));
    for (std::size_t i = 1; i < details.size(); ++i) log.Msg(Cut(details[i]));
}

std::int32_t LogGcError(TraceLog& log, int lineId, const std::string& title, std::string* out) {
    const GcError e = LastGcError();
    const std::string line =
        Cut(Fmt("err   %s failed, gc(0x%lx) - %s, cc(0x%lx) - %s\n", title.c_str(),
                static_cast<unsigned long>(static_cast<std::uint32_t>(e.gcValue)), Text(e.gcText),
                static_cast<unsigned long>(static_cast<std::uint32_t>(e.ccValue)), Text(e.ccText)));
    // The host's text keeps its line end; the trace line has its own.
    log.MsgLevel(1, lineId, std::string_view(line).substr(0, line.size() - (line.ends_with('\n') ? 1 : 0)));
    if (out) *out = line;
    return e.gcValue;
}

std::string GcErrorText(TraceLog& log, int lineId, const std::string& title) {
    std::string text;
    LogGcError(log, lineId, title, &text);
    return text;
}

std::int32_t LogGcResultInfo(TraceLog& log, int line, METAEVENT* event, std::string* name, std::string* text,
                             std::string* ccMessage, std::string* additional) {
    GC_INFO info{};
    if (!event || gc_ResultInfo(event, &info) < 0) {
        log.MsgLine(line, "gc_ResultInfo() call failed");
        return -1;
    }
    std::string valueName, valueText;
    GcValueNameAndText(info.gcValue, valueName, valueText);
    if (name) *name = Cut(valueName);
    if (text) *text = Cut(valueText);
    if (ccMessage) *ccMessage = Cut(Text(info.ccMsg));
    if (additional) *additional = Cut(Text(info.additionalInfo));
    log.MsgLevel(3, line,
                 Fmt("      ResultInfo gcValue=%i(0x%x) gcMsg=[%s] ccLibId=%i ccLibName=[%s] ccValue=[0x%lx|%s|%s] "
                     "ccMsg=[%s] additionalinfo=%s",
                     info.gcValue, unsigned(info.gcValue), Text(info.gcMsg), info.ccLibId, Text(info.ccLibName),
                     info.ccValue, valueName.c_str(), valueText.c_str(), Text(info.ccMsg), Text(info.additionalInfo)));
    return 0;
}

bool LogGcErrorInfo(TraceLog& log, int line, std::string* gcMessage, std::string* ccMessage) {
    GC_INFO info{};
    if (gc_ErrorInfo(&info) != 0) {
        log.MsgLine(line, "gc_ErrorInfo() call failed");
        return false;
    }
    if (gcMessage) *gcMessage = Cut(Text(info.gcMsg));
    if (ccMessage) *ccMessage = Cut(Text(info.ccMsg));
    log.MsgLine(line,
                Fmt("      error info gcValue=%i(0x%x), gcMsg=[%s], ccLibId=%d, ccLibName=[%s], ccValue=0x%lx, "
                    "ccMsg=[%s], additionalInfo=[%s]",
                    info.gcValue, unsigned(info.gcValue), Text(info.gcMsg), info.ccLibId, Text(info.ccLibName),
                    info.ccValue, Text(info.ccMsg), Text(info.additionalInfo)));
    return true;
}

void GcLogStatus(TraceLog& log, int line, const char* caption) {
    const GcError e = LastGcError();
    log.MsgLine(line,
                Fmt("gc    %s  status gc:%i:[%s], cc_err=%li cclibid=%i", caption, e.gcValue, Text(e.gcText), e.ccValue,
                    e.ccLibId));
}

void GcLogError(TraceLog& log, int sourceLine, const char* unit) {
    const GcError e = LastGcError();
    log.Msg(Fmt("ERROR gc %s, line=%d module=%s", Text(e.gcText), sourceLine, unit));
}

} // namespace zktel
