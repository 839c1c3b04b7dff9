// Answering and dropping calls on digital (Global Call) lines, and the
// release causes that a drop's option text names by tag. Host's thread.
#include "AnswerDrop.h"

#include "BoardCall.h"
#include "CodeTables.h"
#include "Control.h"

namespace zktel {

namespace {

struct CauseRow {
    const char* tag;
    std::int32_t value;
    const char* name;
};

// Searched in this order; the first tag found anywhere in the text decides.
// The tags of the later rows end with "<", so that they match only when the
// name is followed by the closing element.
const CauseRow kCauses[] = {
    {"<cause>GC_CALL_REJECTED", 21, "GC_CALL_REJECTED"},
    {"<cause>GC_CHANNEL_UNACCEPTABLE", 6, "GC_CHANNEL_UNACCEPTABLE"},
    {"<cause>GC_DEST_OUT_OF_ORDER", 25, "GC_DEST_OUT_OF_ORDER"},
    {"<cause>GC_NETWORK_CONGESTION", 42, "GC_NETWORK_CONGESTION"},
    {"<cause>GC_NORMAL_CLEARING", 16, "GC_NORMAL_CLEARING"},
    {"<cause>GC_REQ_CHANNEL_NOT_AVAIL", 44, "GC_REQ_CHANNEL_NOT_AVAIL"},
    {"<cause>GC_SEND_SIT", 768, "GC_SEND_SIT"},
    {"<cause>GC_UNASSIGNED_NUMBER", 1, "GC_UNASSIGNED_NUMBER"},
    {"<cause>GC_USER_BUSY", 17, "GC_USER_BUSY"},
    {"<cause>ACCESS_INFO_DISCARDED", 43, "ACCESS_INFO_DISCARDED"},
    {"<cause>BAD_INFO_ELEM", 99, "BAD_INFO_ELEM"},
    {"<cause>BEAR_CAP_NOT_AVAIL", 58, "BEAR_CAP_NOT_AVAIL"},
    {"<cause>CAP_NOT_IMPLEMENTED", 65, "CAP_NOT_IMPLEMENTED"},
    {"<cause>CHAN_DOES_NOT_EXIST", 82, "CHAN_DOES_NOT_EXIST"},
    {"<cause>CHAN_NOT_IMPLEMENTED", 66, "CHAN_NOT_IMPLEMENTED"},
    {"<cause>FACILITY_NOT_IMPLEMENT", 69, "FACILITY_NOT_IMPLEMENT"},
    {"<cause>FACILITY_NOT_SUBSCRIBED", 50, "FACILITY_NOT_SUBSCRIBED"},
    {"<cause>FACILITY_REJECTED", 29, "FACILITY_REJECTED"},
    {"<cause>INCOMING_CALL_BARRED", 54, "INCOMING_CALL_BARRED"},
    {"<cause>INCOMPATIBLE_DEST", 88, "INCOMPATIBLE_DEST"},
    {"<cause>INTERWORKING_UNSPEC", 127, "INTERWORKING_UNSPEC"},
    {"<cause>INVALID_CALL_REF<", 81, "INVALID_CALL_REF"},
    {"<cause>INVALID_ELEM_CONTENTS<", 100, "INVALID_ELEM_CONTENTS"},
    {"<cause>INVALID_MSG_UNSPEC<", 95, "INVALID_MSG_UNSPEC"},
    {"<cause>INVALID_NUMBER_FORMAT<", 28, "INVALID_NUMBER_FORMAT"},
    {"<cause>MANDATORY_IE_LEN_ERR<", 103, "MANDATORY_IE_LEN_ERR"},
    {"<cause>MANDATORY_IE_MISSING<", 96, "MANDATORY_IE_MISSING"},
    {"<cause>NETWORK_OUT_OF_ORDER<", 38, "NETWORK_OUT_OF_ORDER"},
    {"<cause>NO_CIRCUIT_AVAILABLE<", 34, "NO_CIRCUIT_AVAILABLE"},
    {"<cause>NO_ROUTE<", 2, "NO_ROUTE"},
    {"<cause>NO_USER_RESPONDING<", 18, "NO_USER_RESPONDING"},
    {"<cause>NONEXISTENT_MSG<", 97, "NONEXISTENT_MSG"},
    {"<cause>NUMBER_CHANGED<", 22, "NUMBER_CHANGED"},
    {"<cause>OUTGOING_CALL_BARRED<", 52, "OUTGOING_CALL_BARRED"},
    {"<cause>PRE_EMPTED<", 45, "PRE_EMPTED"},
    {"<cause>PROTOCOL_ERROR<", 111, "PROTOCOL_ERROR"},
    {"<cause>RESP_TO_STAT_ENQ<", 30, "RESP_TO_STAT_ENQ"},
    {"<cause>SERVICE_NOT_AVAIL<", 63, "SERVICE_NOT_AVAIL"},
    {"<cause>TEMPORARY_FAILURE<", 41, "TEMPORARY_FAILURE"},
    {"<cause>TIMER_EXPIRY<", 102, "TIMER_EXPIRY"},
    {"<cause>UNSPECIFIED_CAUSE<", 31, "UNSPECIFIED_CAUSE"},
    {"<cause>WRONG_MESSAGE<", 98, "WRONG_MESSAGE"},
    {"<cause>WRONG_MSG_FOR_STATE<", 101, "WRONG_MSG_FOR_STATE"},
};

constexpr std::int32_t kNormalClearing = 16;

} // namespace

CauseTag GcCauseFromTag(const std::string& options) {
    if (!ContainsNoCase(options, "<cause>")) return {kNormalClearing, "GC_NORMAL_CLEARING (nocausetag)"};
    for (const CauseRow& row : kCauses)
        if (ContainsNoCase(options, row.tag)) return {row.value, row.name};
    return {kNormalClearing, "GC_NORMAL_CLEARING (nomatch)"};
}

std::size_t CauseTagCount() { return sizeof kCauses / sizeof kCauses[0]; }

void ResetPlayAdjustments(TraceLog& log, std::int32_t lineId, int chdev) {
    if (const int rc = dx_adjsv(chdev, SV_SPEEDTBL, SV_ABSPOS, 0); rc != 0)
        log.MsgLine(lineId, Fmt("dlgc  dx_adjsv(%i, speed, reset) => %i", chdev, rc));
    if (const int rc = dx_adjsv(chdev, SV_VOLUMETBL, SV_ABSPOS, 2); rc != 0)
        log.MsgLine(lineId, Fmt("dlgc  dx_adjsv(%i, volume, +4db) => %i", chdev, rc));
}

bool ClearMediaFields(TraceLog& log, LineInfo& record) {
    const int chdev = record.chdev.load();
    // A play or recording that still runs keeps its transfer entries (the
    // recording's file is closed through them) and its ids (its end is
    // reported with them).
    if (const long state = ATDX_STATE(chdev); state != CS_IDLE) {
        log.MsgLevel(4, chdev, Fmt("      media fields kept: channel %i still busy (state %li)", chdev, state));
        return false;
    }
    {
        std::lock_guard lock(record.mutex);
        record.hPlayRec_IottChainStart = nullptr;
        record.hPlay_IottChainInitial = nullptr;
    }
    record.dwPlayId.store(0);
    record.dwRecId.store(0);
    record.dwRecTaskId.store(0);
    record.dwRecIdForResume.store(0);
    record.lRecordingOrPausedStatus.store(0);
    return true;
}

std::string Control::LineAnswerDigital(LineInfo& record, std::int32_t lineId) {
    const CRN crn = record.crn.load();
    if (gc_AcceptCall(crn, 0, EV_ASYNC) != 0) {
        LogGcError(log_, record.linedev.load(), "gc    gc_AcceptCall", nullptr);
        return "";
    }
    log_.MsgLine(lineId, Fmt("      gc_AcceptCall(%li(0x%lx), 0, EV_ASYNC) ok", crn, crn));
    return "";
}

std::int32_t Control::LineDropDigital(LineInfo& record, std::int32_t lineId, const std::string& options) {
    const std::int32_t linedev = record.linedev.load();
    const std::int32_t chdev = record.chdev.load();
    // The drop goes on whether the channel took the stop or not.
    StopChannel(log_, lineId, chdev, Fmt("      dx_stopch(%i) call in LineDrop", chdev), 10);
    CauseTag cause{kNormalClearing, "GC_NORMAL_CLEARING (default)"};
    if (!options.empty()) cause = GcCauseFromTag(options);
    if (record.crn_used.load() != 1) {
        log_.MsgLine(lineId, "gc    gc_DropCall not called as hli->crn_used = NO");
        return 0;
    }
    GcLogCallState(record);
    const CRN crn = record.crn.load();
    log_.MsgLevel(
        7, lineId,
        Fmt("gc    gc_DropCall (crn=%li, cause=%i:%s) (in LineDrop command)", crn, cause.value, cause.name.c_str()));
    if (gc_DropCall(crn, cause.value, EV_ASYNC) != 0)
        LogGcError(log_, linedev, Fmt("gc    gc_DropCall error (crn=%li)", crn), nullptr);
    else
        log_.MsgLevel(7, lineId, "gc    gc_DropCall ok");
    return 0;
}

} // namespace zktel
