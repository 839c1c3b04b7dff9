// Call-state helpers of Global Call lines (the last error's status, the state
// of the line's call, the error line with its call site) and the seizure of
// an offered call: its CRN, the caller's data and the acknowledgement.
#include <array>
#include <cstring>

#include "BoardCall.h"
#include "CodeTables.h"
#include "Control.h"

namespace zktel {

namespace {

// A text item read from Global Call into a buffer far larger than the
// library writes; always terminated.
struct ItemBuffer {
    // The zero fill makes an item the library leaves unwritten read as an empty string.
    std::array<char, 1024> bytes{};
    char* data() { return bytes.data(); }
    // Forces a zero into the last byte and copies up to the first zero, so the result is at most
    // 1023 characters long.
    std::string Take() {
        bytes.back() = 0;
        return bytes.data();
    }
};

} // namespace

// Logs the state of the line's call. A return of 0 covers both a state that was read and a line
// with no call in use; -1 comes only from a failed gc_GetCallState.
std::int32_t Control::GcLogCallState(LineInfo& record) {
    const int line = record.linedev.load();
    const std::int32_t crn = record.crn.load();
    if (record.crn_used.load() == 0) {
        log_.MsgLine(line, Fmt("      not checking unknown as crn_used=NO (crn=%i)", crn));
        return 0;
    }
    log_.MsgLevel(10, line, Fmt("      gc_GetCallState(crn=%i)", crn));
    int state = 0;
    if (gc_GetCallState(crn, &state) != 0) {
        // Read before gc_CRN2LineDev is called, because a further library call could replace the
        // last error.
        const GcError e = LastGcError();
        LINEDEV owner = 0;
        if (gc_CRN2LineDev(crn, &owner) != 0) owner = 0;
        log_.MsgLine(
            line, Fmt("ERROR gc_GetCallState:%d(%s) crn=%d, GcLineDev=[%li]", e.gcValue, Text(e.gcText), crn, owner));
        return -1;
    }
    std::string name;
    GcCallStateName(state, name);
    log_.MsgLine(line, Fmt("      callstate=[%s]", name.c_str()));
    return 0;
}

// Takes one of two paths. When gc_GetCRN delivers a CRN, the caller's data is read and the call
// acknowledged; when it succeeds but gives 0, the event's own CRN is used and the call accepted
// instead. Both paths fill the record before posting the caller ID. If gc_GetCRN fails, the record
// stays as it was.
void Control::GCConfirmSeizure(LineInfo& record, METAEVENT& event) {
    const int line = record.linedev.load();
    // A caller item longer than its field is refused (logged, the field left empty), never cut.
    auto store = [this, line](std::string& field, std::string value, const char* what) {
        if (!FitsField(value, kNumberField)) {
            log_.MsgLine(
                line, Fmt("ERROR %s of %zu characters refused: longer than %zu", what, value.size(), kNumberField - 1));
            return;
        }
        field = std::move(value);
    };
    CRN crn = 0;
    if (gc_GetCRN(&crn, &event) != 0) {
        GcLogError(log_, __LINE__, "EvHandlers");
        return;
    }
    if (crn != 0) {
        // The number is stored before the flag, so crn_used does not announce a CRN that is not
        // there yet.
        record.crn.store(static_cast<std::int32_t>(crn));
        record.crn_used.store(1);
        std::string number, name, dialled;
        ItemBuffer buffer;
        // A missing item does not stop the seizure: its string stays empty and the call is still
        // acknowledged. Each item has its own buffer, so no text is left over from the one before.
        if (gc_GetANI(crn, buffer.data()) == 0)
            store(number, buffer.Take(), "calling number");
        else
            log_.MsgLevel(2, line, "      could not retrieve ANI");
        ItemBuffer nameBuffer;
        if (gc_GetCallInfo(crn, CALLNAME, nameBuffer.data()) == 0)
            store(name, nameBuffer.Take(), "calling name");
        else
            log_.MsgLevel(2, line, "      could not retrieve CALLNAME");
        ItemBuffer dnisBuffer;
        if (gc_GetDNIS(crn, dnisBuffer.data()) == 0)
            store(dialled, dnisBuffer.Take(), "dialled number");
        else
            GcLogError(log_, __LINE__, "EvHandlers");
        {
            // The three fields change under one lock, so a reader holding the mutex does not see a
            // mix of two calls. The library queries are finished by then and do not run under it.
            std::lock_guard lock(record.mutex);
            record.strCallerID = number;
            record.strName = name;
            record.strDialed = dialled;
        }
        log_.MsgLevel(2, line,
                      Fmt("ocxev CallerId(sLineId=%i, hCall=%i(0x%x), crn=%li(0x%lx) strCallerID=[%s], strName=[%s], "
                          "strDialed=[%s])",
                          line, 0, 0, crn, crn, number.c_str(), name.c_str(), dialled.c_str()));
        log_.MsgLevel(2, line,
                      Fmt("      gc_CallAck(crn=%li(0x%lx), 0x%x GCACK_SRVICE_PROC, EV_ASYNC) call", crn, crn,
                          GCACK_SERVICE_PROC));
        GC_CALLACK_BLK ack{};
        ack.type = GCACK_SERVICE_PROC;
        // A failure is logged and the caller ID is posted all the same. With EV_ASYNC, success
        // here means only that the request was started.
        if (gc_CallAck(crn, &ack, EV_ASYNC) != 0) GcLogError(log_, __LINE__, "EvHandlers");
        pump_.PostCallerId(record);
        return;
    }
    log_.MsgLevel(2, line, "      gc_GetCRN did not return CRN. Look at pMetaevt direct.");
    crn = event.crn;
    if (crn == 0) {
        // Neither source gave a CRN, so the function leaves before the record is changed or a
        // caller ID posted.
        log_.MsgLevel(3, line, "ERROR GCConfirmSeizure exit as crn=0 (tried both approaches)");
        return;
    }
    record.crn.store(static_cast<std::int32_t>(crn));
    record.crn_used.store(1);
    std::string number, dialled;
    ItemBuffer called;
    if (gc_GetCallInfo(crn, DESTINATION_ADDRESS, called.data()) == 0) {
        store(dialled, called.Take(), "called party");
        log_.MsgLevel(2, line, Fmt("      gc_GetCallInfo(crn=0x%lx) ok - called party = %s", crn, dialled.c_str()));
    } else {
        log_.MsgLevel(2, line, Fmt("      gc_GetCallInfo(crn=0x%lx) fail - called party not available ", crn));
    }
    ItemBuffer calling;
    if (gc_GetCallInfo(crn, ORIGINATION_ADDRESS, calling.data()) == 0) {
        store(number, calling.Take(), "calling party");
        log_.MsgLevel(2, line, Fmt("      gc_GetCallInfo(crn=0x%lx) ok - calling party = %s", crn, number.c_str()));
    } else {
        log_.MsgLevel(2, line, Fmt("      gc_GetCallInfo(crn=0x%lx) fail - calling party not available", crn));
    }
    {
        std::lock_guard lock(record.mutex);
        record.strCallerID = number;
        // This path reads no caller name, so the field is cleared; otherwise the previous call's
        // name would appear beside the new number.
        record.strName.clear();
        record.strDialed = dialled;
    }
    log_.MsgLevel(2, line, Fmt("      gc_AcceptCall(crn=%li(0x%lx), 0, EV_ASYNC) call", crn, crn));
    if (gc_AcceptCall(crn, 0, EV_ASYNC) != 0) GcLogError(log_, __LINE__, "EvHandlers");
    pump_.PostCallerId(record);
}

} // namespace zktel
