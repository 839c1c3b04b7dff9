// TDM bus routing: a line's voice channel and its network side put on each
// other's slots (RouteResources), two lines connected to each other and taken
// apart again (TsRoute, TsReset), and the listen calls of the five device
// kinds behind them.
#include "BusRouting.h"

#include <cerrno>

#include "BoardCall.h"
#include "CodeTables.h"
#include "Lines.h"
#include "TraceLog.h"

namespace zktel {

namespace {

// A device name the bus routines can open: a voice channel or a digital time slot.
bool IsBoardDeviceName(std::string_view name) { return ContainsNoCase(name, "dxxx") || ContainsNoCase(name, "dti"); }

struct FileError {
    int number;
    const char* name;
    const char* text;
};

// The voice library's file error numbers, with their names and descriptions.
constexpr FileError kFileErrors[] = {
    {2, "ENOENT", "No such file or directory; invalid device name; file or path not found."},
    {3, "ESR_TMOUT", "Timeout waiting for the device."},
    {4, "EINTR", "Interrupted function call."},
    {7, "E2BIG", "Argument list too long."},
    {9, "EBADF", "Bad file descriptor; the handle names no open device."},
    {11, "EAGAIN", "Resource temporarily unavailable."},
    {12, "ENOMEM", "Not enough memory."},
    {13, "EACCES", "Permission denied."},
    {17, "EEXIST", "File exists."},
    {18, "EXDEV", "Improper link."},
    {22, "EINVAL", "Invalid argument."},
    {24, "EMFILE", "Too many open files."},
    {28, "ENOSPC", "No space left on device."},
    {33, "EDOM", "Domain error."},
    {34, "ERANGE", "Result too large."},
};

// Linear search over the table. The result points into constexpr storage, so it stays valid and
// needs no freeing. Numbers the table skips give nullptr: 22 finds the EINVAL row, while 5 falls
// between 4 and 7 and finds nothing.
const FileError* FindFileError(int number) {
    for (const FileError& e : kFileErrors)
        if (e.number == number) return &e;
    return nullptr;
}

// The fallback word keeps the result non-null for a number outside the table, so TsReset can pass
// it straight to a %s format.
const char* FileErrorName(int number) {
    const FileError* e = FindFileError(number);
    return e ? e->name : "UNKNOWN";
}

const char* FileErrorText(int number) {
    const FileError* e = FindFileError(number);
    return e ? e->text : "Unknown error.";
}

// Picks the library call that belongs to the device kind, and the call writes the transmit slot's
// number through the descriptor. A kind outside the five gives -1, the same value as a failed
// library call, so nr_scroute needs only one test for both.
int GetXmitSlot(int handle, int type, SC_TSINFO* slot) {
    switch (type) {
    case SC_VOX: return dx_getxmitslot(handle, slot);
    case SC_LSI: return ag_getxmitslot(handle, slot);
    case SC_DTI: return dt_getxmitslot(handle, slot);
    case SC_FAX: return fx_getxmitslot(handle, slot);
    case SC_MSI: return ms_getxmitslot(handle, slot);
    default: return -1;
    }
}

// The descriptor must already hold the slot number of the device to be heard, which means a
// successful GetXmitSlot on the other device comes first. The handle and type here are those of
// the listener.
int Listen(int handle, int type, SC_TSINFO* slot) {
    switch (type) {
    case SC_VOX: return dx_listen(handle, slot);
    case SC_LSI: return ag_listen(handle, slot);
    case SC_DTI: return dt_listen(handle, slot);
    case SC_FAX: return fx_listen(handle, slot);
    case SC_MSI: return ms_listen(handle, slot);
    default: return -1;
    }
}

int Unlisten(int handle, int type) {
    switch (type) {
    case SC_VOX: return dx_unlisten(handle);
    case SC_LSI: return ag_unlisten(handle);
    case SC_DTI: return dt_unlisten(handle);
    case SC_FAX: return fx_unlisten(handle);
    case SC_MSI: return ms_unlisten(handle);
    default: return -1;
    }
}

// Opens a device by name for routing: a voice channel as its analog front
// end (SC_LSI), a time slot as SC_DTI. 0 opened, -1 the open failed (the
// handle holds the failed open's value), -2 no such kind of name (handle and
// type unchanged).
int TsSlotInfoGet(TraceLog& log, const std::string& name, int& handle, int& type, std::string& error) {
    // The type is set before the open, so it is known even when the open fails. TsDeviceClose
    // later picks dx_close or dt_close by this type, so each branch must keep its open call and
    // its type in step.
    if (ContainsNoCase(name, "dxxx")) {
        log.Msg(Fmt("dlgc  TsSlotInfo_Get sDevName = LSI as sDevName=%s", name.c_str()));
        type = SC_LSI;
        handle = dx_open(name.c_str(), 0);
        if (handle < 0) {
            error = Fmt("dx_open %s returned %i, dx_fileerrno gives %i", name.c_str(), handle, dx_fileerrno());
            return -1;
        }
        log.MsgLevel(10, handle, Fmt("dlgc  opened dx %s as devh=%i", name.c_str(), handle));
        return 0;
    }
    if (ContainsNoCase(name, "dti")) {
        log.Msg(Fmt("dlgc  TsSlotInfo_Get sDevName = DTI as sDevName=%s", name.c_str()));
        type = SC_DTI;
        handle = dt_open(name.c_str(), 0);
        if (handle < 0) {
            error = Fmt("dx_open %s returned %i, errno= %i", name.c_str(), handle, errno);
            return -1;
        }
        log.MsgLevel(10, handle, Fmt("dlgc  opened dt %s as devh=%i", name.c_str(), handle));
        return 0;
    }
    return -2;
}

// Counterpart of TsSlotInfoGet: the type it stored chooses the matching close call. A close that
// fails is only logged, so callers keep the result of the routing itself.
void TsDeviceClose(TraceLog& log, int handle, int type, const std::string& name) {
    if (handle < 0) return; // never opened
    if (type == SC_LSI) {
        const int rc = dx_close(handle);
        if (rc < 0)
            log.Msg(Fmt("dlgc  dx_close(%i, %s) returned err=%i, dx_fileerrno gives %i ", handle, name.c_str(), rc,
                        dx_fileerrno()));
        else
            log.MsgLevel(10, handle, Fmt("dlgc  dx_close(%i, %s) returned ok", handle, name.c_str()));
    } else if (type == SC_DTI) {
        const int rc = dt_close(handle);
        if (rc < 0)
            log.Msg(Fmt("dlgc  dt_close(%i, %s) returned err=%i", handle, name.c_str(), rc));
        else
            log.MsgLevel(10, handle, Fmt("dlgc  dt_close(%i, %s) returned ok", handle, name.c_str()));
    }
}

// Two analog lines' front ends: device 1's line hears device 2's and, in
// full duplex, device 2's hears device 1's.
std::string RouteTwoFrontEnds(TraceLog& log, const std::string& name1, const std::string& name2, bool bothWays,
                              int openedLevel) {
    log.Msg(Fmt("dlgc  set DevType1 = LSI, DevType2 = LSI as sDev1Name=%s", name1.c_str()));
    const int h1 = dx_open(name1.c_str(), 0);
    if (h1 < 0) return Fmt("dx_open1 %s returned %i, dx_fileerrno gives %i", name1.c_str(), h1, dx_fileerrno());
    // The level also chooses how the line is logged: at level 1 the entry carries -1 in place of
    // the handle, at another level the handle itself. TsRoute passes 10 for the exact half duplex
    // word and 1 otherwise.
    log.MsgLevel(openedLevel, openedLevel == 1 ? -1 : h1, Fmt("dlgc  opened dx %s as devh=%i", name1.c_str(), h1));
    const int h2 = dx_open(name2.c_str(), 0);
    if (h2 < 0) {
        // The message is built before device 1 is closed, because dx_close could change the error
        // number that dx_fileerrno gives.
        const std::string text =
            Fmt("dx_open2 %s returned %i, dx_fileerrno gives %i", name2.c_str(), h2, dx_fileerrno());
        dx_close(h1);
        return text;
    }
    log.MsgLevel(openedLevel, openedLevel == 1 ? -1 : h2, Fmt("dlgc  opened dx %s as devh=%i", name2.c_str(), h2));
    // The text arrives ready made, so ATDV_ERRMSGP has read the error while its handle was still
    // open. Both handles are open from here on, so an early return has to go through this helper
    // to release them.
    auto failed = [&](std::string text) {
        log.Msg(text);
        dx_close(h1);
        dx_close(h2);
        return text;
    };
    // The descriptor asks for one slot and points at the variable above, so each ag_getxmitslot
    // call overwrites the number that the next ag_listen reads. Each listen must therefore
    // directly follow the slot query of the device it is to hear.
    long slot = 0;
    SC_TSINFO info{1, &slot};
    if (bothWays) {
        if (ag_getxmitslot(h1, &info) == -1)
            return failed(Fmt("ag_getxmitslot() failed: Error message = %s", ATDV_ERRMSGP(h1)));
        log.Msg(Fmt("dlgc  ag_getxmitslot %s(%i) => %li", name1.c_str(), h1, slot));
        if (ag_listen(h2, &info) == -1)
            return failed(Fmt("dlgc  ag_listen() failed: Error message = %s", ATDV_ERRMSGP(h2)));
    }
    if (ag_getxmitslot(h2, &info) == -1)
        return failed(Fmt("ag_getxmitslot() failed: Error message = %s", ATDV_ERRMSGP(h2)));
    log.Msg(Fmt("dlgc  ag_getxmitslot %s(%i) => %li", name2.c_str(), h2, slot));
    if (ag_listen(h1, &info) == -1)
        return failed(Fmt("dlgc  ag_listen() failed: Error message = %s", ATDV_ERRMSGP(h1)));
    // Both handles are closed before either result is looked at. Returning straight after a failed
    // first close would leave the second device open.
    const bool closed1 = dx_close(h1) >= 0;
    const bool closed2 = dx_close(h2) >= 0;
    if (!closed1) return "dx_close1 returned error";
    if (!closed2) return "dx_close2 returned error";
    return "";
}

// Two digital time slots: device 2 hears device 1 and, in full duplex, the other way too.
std::string RouteTwoSlots(TraceLog& log, const std::string& name1, const std::string& name2, int mode,
                          int openedLevel) {
    log.Msg("dlgc  set DevType1 = DTI, DevType2 = DTI");
    log.Msg(Fmt("dlgc  dt_open(%s, 0) call", name1.c_str()));
    const int h1 = dt_open(name1.c_str(), 0);
    if (h1 < 0) {
        // errno is put into the text before anything is logged, since the logging may itself
        // change errno.
        const std::string text = Fmt("dt_open1 %s returned %i, errno is %i", name1.c_str(), h1, errno);
        log.Msg(text);
        return text;
    }
    log.MsgLevel(openedLevel, openedLevel == 1 ? -1 : h1, Fmt("dlgc  opened dt %s as devh=%i", name1.c_str(), h1));
    log.Msg(Fmt("dlgc  dt_open(%s, 0) call", name2.c_str()));
    const int h2 = dt_open(name2.c_str(), 0);
    if (h2 < 0) {
        const std::string text = Fmt("dt_open2 %s returned %i, errno is %i", name2.c_str(), h2, errno);
        dt_close(h1);
        log.Msg(text);
        return text;
    }
    log.MsgLevel(openedLevel, openedLevel == 1 ? -1 : h2, Fmt("dlgc  opened dt %s as devh=%i", name2.c_str(), h2));
    log.Msg(Fmt("dlgc  nr_scroute(%i, %i, %i, %i, %i) call", h1, SC_DTI, h2, SC_DTI, mode));
    const int rc = nr_scroute(h1, SC_DTI, h2, SC_DTI, mode);
    if (rc != 0) {
        // The text takes errno before the two closes, which could overwrite it with an error of
        // their own.
        const std::string text = Fmt("nr_scroute returned %i, errno is %i", rc, errno);
        dt_close(h1);
        dt_close(h2);
        log.Msg(text);
        return text;
    }
    const bool closed1 = dt_close(h1) >= 0;
    const bool closed2 = dt_close(h2) >= 0;
    if (!closed1) return "dt_close1 returned error";
    if (!closed2) return "dt_close2 returned error";
    return "";
}

// An analog line and a digital time slot (in either order), each opened as
// its name says: device 2 hears device 1 and, in full duplex, the other way too.
std::string RouteMixed(TraceLog& log, const std::string& name1, const std::string& name2, int mode) {
    // These start values carry a failed open through the rest. A name of no known kind leaves
    // handle -1 and type kScUnknownType, for which GetXmitSlot and Listen return -1 without a
    // library call, and TsDeviceClose returns at once for the negative handle. That is why the
    // results of the two opens need no test here.
    int h1 = -1, h2 = -1, t1 = kScUnknownType, t2 = kScUnknownType;
    std::string error;
    TsSlotInfoGet(log, name1, h1, t1, error);
    TsSlotInfoGet(log, name2, h2, t2, error);
    // A device that did not open makes the route fail at its first bus call.
    const int rc = nr_scroute(h1, t1, h2, t2, mode);
    // Saved at once, because the closes and their log entries below can change errno before the
    // message is made.
    const int savedErrno = errno;
    TsDeviceClose(log, h1, t1, name1);
    TsDeviceClose(log, h2, t2, name2);
    if (rc == 0) return "";
    const std::string text = Fmt("nr_scroute returned %i, errno is %i", rc, savedErrno);
    log.Msg(text);
    return text;
}

} // namespace

// ------------------------------------------------------------ device kinds

int ScDevTypeFromWord(std::string_view text) {
    // The order of the table decides, not the position in the text: "SC_DTI SC_VOX" gives SC_VOX,
    // because that row is tried first.
    static constexpr std::pair<const char*, int> kWords[] = {
        {"SC_VOX", SC_VOX}, {"SC_DTI", SC_DTI}, {"SC_MSI", SC_MSI}, {"SC_FAX", SC_FAX}, {"SC_LSI", SC_LSI}};
    for (const auto& [word, type] : kWords)
        if (ContainsNoCase(text, word)) return type;
    return kScUnknownType;
}

// A name with "dxxx" counts as a voice channel (SC_VOX) here, while TsSlotInfoGet gives the same
// name SC_LSI, its analog front end. The two results lead to different listen calls, dx_listen and
// ag_listen, so they are not interchangeable.
int ScDevTypeFromName(std::string_view name) {
    static constexpr std::pair<const char*, int> kNames[] = {
        {"dxxx", SC_VOX}, {"dti", SC_DTI}, {"msi", SC_MSI}, {"dtf", SC_FAX}, {"lsi", SC_LSI}};
    for (const auto& [word, type] : kNames)
        if (ContainsNoCase(name, word)) return type;
    return kScUnknownType;
}

bool IsHalfDuplexWord(std::string_view text) { return ContainsNoCase(text, "SC_HALFDUP"); }

// One slot variable serves both directions: it first holds device 1's transmit slot for device 2
// to hear, then device 2's for device 1. A mode other than SC_HALFDUP is taken as full duplex.
int nr_scroute(int handle1, int type1, int handle2, int type2, int mode) {
    long slot = 0;
    SC_TSINFO info{1, &slot};
    if (GetXmitSlot(handle1, type1, &info) == -1) return -1;
    if (Listen(handle2, type2, &info) == -1) return -1;
    if (mode == SC_HALFDUP) return 0;
    if (GetXmitSlot(handle2, type2, &info) == -1) return -1;
    if (Listen(handle1, type1, &info) == -1) return -1;
    return 0;
}

// The first result is kept while device 1 is still unlistened, so a failure on device 2 is
// reported but does not leave device 1 connected. In half duplex only device 2 was made to listen,
// so only device 2 is released.
int nr_scunroute(int handle1, int type1, int handle2, int type2, int mode) {
    int result = Unlisten(handle2, type2) == -1 ? -1 : 0;
    if (mode == SC_HALFDUP) return result;
    if (Unlisten(handle1, type1) == -1) return -1;
    return result;
}

// ------------------------------------------------------------ the control

std::string Lines::RouteResources(const std::string& deviceName) {
    // A time slot name is routed with the handles its line already holds. A voice channel name is
    // opened afresh, its two sides are connected to each other, and the handle is closed again. An
    // empty string means no error to report; an error text is logged as well as returned.
    log_.MsgLevel(5, -1, Fmt("      route resources (%s) call", deviceName.c_str()));
    auto fail = [this](std::string text) {
        log_.Msg(text);
        return text;
    };
    if (!FitsField(deviceName, kNumberField))
        return fail(Fmt("dlgc  scbus device name longer than %zu characters", kNumberField - 1));
    if (!IsBoardDeviceName(deviceName))
        return fail(
            Fmt("dlgc  scbus invalid Dialogic device name [%s] - must be dxxx or dti name", deviceName.c_str()));
    // The work is handed to AttachAndRouteLine, which logs failed bus calls and returns nothing.
    // An empty result on this path therefore says that an open line was found and the calls were
    // made, not that each of them succeeded.
    if (!ContainsNoCase(deviceName, "dxxx")) {
        log_.Msg(Fmt("dlgc  dxxx not found in device name [%s] - must be dti name", deviceName.c_str()));
        LineInfo* record = chain_.FindLineStructByNetworkName(deviceName);
        if (!record || !record->IsOpen() || record->linedev.load() <= 0)
            return fail(Fmt("dlgc  scbus no open line on [%s]", deviceName.c_str()));
        AttachAndRouteLine(*record);
        return "";
    }
    // A voice channel: the line that holds it must be open.
    const LineInfo* record = chain_.FindLineStructByVoiceName(deviceName);
    // The record serves only as a check that a line on this channel is open. The routing below
    // uses a handle of its own, not the one kept in the record.
    if (!record || !record->IsOpen()) return fail(Fmt("dlgc  scbus no open line on [%s]", deviceName.c_str()));
    const char* name = deviceName.c_str();
    log_.MsgLevel(10, -1, Fmt("dlgc  scbus set DevType1 = LSI, sDlgcDevName=%s", name));
    const int devh = dx_open(name, 0);
    if (devh < 0)
        return fail(Fmt("dlgc  scbus dx_open1 %s returned %i, dx_fileerrno gives %i", name, devh, dx_fileerrno()));
    log_.MsgLevel(11, devh, Fmt("dlgc  scbus opened %s as devh=%i", name, devh));
    // Once the channel is open, an error return must pass through here so that the handle is
    // released. The argument is evaluated before the body runs, so BoardErrorText still sees an
    // open handle.
    auto failClosing = [&](std::string text) {
        dx_close(devh);
        return fail(std::move(text));
    };
    // Holds the voice channel's transmit slot first and the front end's later. One handle serves
    // both sides of the channel: the dx_ calls act on the voice resource and the ag_ calls on the
    // analog front end.
    long slot = 0;
    SC_TSINFO info{1, &slot};
    log_.MsgLevel(11, devh, Fmt("dlgc  scbus dx_getxmitslot %s(%i) call", name, devh));
    if (dx_getxmitslot(devh, &info) == -1) {
        if (ATDV_LASTERR(devh) == EDX_NOTIMESLOT)
            return failClosing("dlgc  this channel does not link to a bus timeslot");
        return failClosing(Fmt("dlgc  ln823 %s %s", name, BoardErrorText(devh).c_str()));
    }
    log_.MsgLevel(10, devh, Fmt("dlgc  scbus dx_getxmitslot %s(%i) => %li", name, devh, slot));
    log_.MsgLevel(11, devh, Fmt("dlgc  scbus ag_listen() for %s(%i) call", name, devh));
    // The front end now listens to the voice channel, so what the channel plays goes out on the
    // line. This must come before the next slot query, which replaces the number; in the other
    // order the front end would be set to hear its own slot.
    if (ag_listen(devh, &info) == -1)
        return failClosing(
            Fmt("dlgc  scbus ag_listen() failed %s(%i): Error message = %s", name, devh, BoardErrorText(devh).c_str()));
    log_.MsgLevel(11, devh, Fmt("dlgc  scbus ag_listen() for %s(%i) ok", name, devh));
    log_.MsgLevel(11, devh, Fmt("dlgc  scbus ag_getxmitslot %s(%i) call", name, devh));
    if (ag_getxmitslot(devh, &info) == -1)
        return failClosing(Fmt("dlgc  ag_getxmitslot %s %s", name, BoardErrorText(devh).c_str()));
    log_.MsgLevel(10, devh, Fmt("dlgc  scbus ag_getxmitslot %s(%i) => %li", name, devh, slot));
    log_.MsgLevel(11, devh, Fmt("dlgc  scbus dx_listen() for %s(%i) call", name, devh));
    // The other direction: the voice channel listens to the front end's slot, so that it can
    // record the caller and detect digits.
    if (dx_listen(devh, &info) == -1)
        return failClosing(
            Fmt("dlgc  scbus dx_listen() failed %s(%i): Error message = %s", name, devh, BoardErrorText(devh).c_str()));
    log_.MsgLevel(11, devh, Fmt("dlgc  scbus dx_listen() for %s(%i) ok", name, devh));
    // Both connections are already made at this point, and they outlast the handle. A failed close
    // is still reported as an error, although the routing itself is done.
    if (dx_close(devh) < 0)
        return fail(Fmt("dlgc  scbus could not close %s (devh=%i) dx_close returned error", name, devh));
    log_.MsgLevel(11, devh, Fmt("dlgc  scbus closed %s (devh=%i) ok", name, devh));
    return "";
}

// Connects the line's voice channel and time slot, and for one device family also attaches the
// voice device in Global Call. Each handle is loaded once, so the calls and log entries use the
// same values even if the record changes meanwhile. A failed step is logged and the next one still
// runs.
void Lines::AttachAndRouteLine(LineInfo& record) {
    const std::int32_t chdev = record.chdev.load();
    const std::int32_t dtidev = record.dtidev.load();
    const std::int32_t linedev = record.linedev.load();
    std::uint8_t family = 0;
    {
        // The lock covers only the copy of the family, so the mutex is not held during the board
        // calls that follow.
        std::lock_guard lock(record.mutex);
        family = record.ctDevInfo.ct_devfamily;
    }
    log_.MsgLevel(7, linedev,
                  Fmt("      attach resource %s:%i to %s:%i (linedev=%i)", record.Dxxx().c_str(), chdev,
                      record.Dti().c_str(), dtidev, linedev));
    if (nr_scroute(chdev, SC_VOX, dtidev, SC_DTI, SC_FULLDUP) != 0)
        log_.MsgLevel(7, linedev,
                      Fmt("dlgc  nr_scroute(%i, SC_VOX, %i, SC_DTI, SC_FULLDUP) fail. %s", chdev, dtidev,
                          BoardErrorText(chdev).c_str()));
    // The same pair in the opposite order. If the call above stopped because the voice channel's
    // slot could not be read, this one starts with the time slot's and can still make the voice
    // channel hear the network before it gets to that query.
    if (nr_scroute(dtidev, SC_DTI, chdev, SC_VOX, SC_FULLDUP) != 0)
        log_.MsgLevel(7, linedev, Fmt("dlgc  nr_scroute(%i, SC_DTI, %i, SC_VOX, SC_FULLDUP) fail", dtidev, chdev));
    if (family == CT_DFDM3) {
        log_.MsgLevel(7, linedev, "      continue as ct_devfamily=CT_DFDM3");
        // With EV_ASYNC a return of 0 says only that the request was started; the outcome arrives
        // later as an event.
        if (gc_AttachResource(linedev, chdev, nullptr, nullptr, GC_VOICEDEVICE, EV_ASYNC) != 0) {
            const std::string text = Fmt("gc    gc_AttachResource(%i,%i) error (devfamily=CT_DFDM3)", linedev, chdev);
            log_.MsgLevel(1, linedev, text);
            LogGcError(log_, linedev, text);
        }
    }
}

// Checks the names, sorts the pair into two analog, two digital or mixed, and leaves opening,
// connecting and closing to the matching helper. The two type arguments are only logged; the names
// decide the kinds. An empty string means success.
std::string Lines::TsRoute(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                           const std::string& sDev2Type, const std::string& sConnectionType) {
    log_.Msg(Fmt("ocxfn TsRoute [%s][%s][%s][%s][%s], iDlgcDtiCount=%i", sDev1Name.c_str(), sDev1Type.c_str(),
                 sDev2Name.c_str(), sDev2Type.c_str(), sConnectionType.c_str(), chain_.dtiBoards.load()));
    // Stricter than IsBoardDeviceName: a digital name must hold "dtiB", not just "dti", though
    // letter case does not matter.
    auto boardName = [](const std::string& name) {
        return ContainsNoCase(name, "dxxx") || ContainsNoCase(name, "dtiB");
    };
    if (!boardName(sDev1Name) || !boardName(sDev2Name)) return "DialogicScRoute only works with Dialogic devices.";
    if (!FitsField(sDev1Name, kNumberField) || !FitsField(sDev2Name, kNumberField)) {
        const std::string text = Fmt("ERROR TsRoute device name longer than %zu characters", kNumberField - 1);
        log_.Msg(text);
        return text;
    }
    const bool analog1 = ContainsNoCase(sDev1Name, "dxxx");
    const bool analog2 = ContainsNoCase(sDev2Name, "dxxx");
    const bool digital1 = ContainsNoCase(sDev1Name, "dti");
    const bool digital2 = ContainsNoCase(sDev2Name, "dti");
    // Only the exact word takes the one-way route of the pair's own order;
    // the word in another case is a mode for the routes below.
    if (sConnectionType == "SC_HALFDUP") {
        // Which side listens depends on the pair: with two analog lines device 1 hears device 2,
        // while in the two routes below device 2 hears device 1.
        if (analog1 && analog2) return RouteTwoFrontEnds(log_, sDev1Name, sDev2Name, false, 10);
        if (digital1 && digital2) return RouteTwoSlots(log_, sDev1Name, sDev2Name, SC_HALFDUP, 10);
        return RouteMixed(log_, sDev1Name, sDev2Name, SC_HALFDUP);
    }
    // A word such as "sc_halfdup" misses the exact comparison above but still gives SC_HALFDUP
    // here. An empty or unknown word gives full duplex.
    const int mode = IsHalfDuplexWord(sConnectionType) ? SC_HALFDUP : SC_FULLDUP;
    // Two analog lines are always connected both ways.
    if (analog1 && analog2) return RouteTwoFrontEnds(log_, sDev1Name, sDev2Name, true, 1);
    if (digital1 && digital2) return RouteTwoSlots(log_, sDev1Name, sDev2Name, mode, 1);
    return RouteMixed(log_, sDev1Name, sDev2Name, mode);
}

// Takes a connection apart and puts each device back on its own line. Both devices are opened
// first, then unrouted and closed, and only then does RouteResources reconnect them, since it
// opens voice channels itself and an unroute after it would undo its work. An empty string means
// success.
std::string Lines::TsReset(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                           const std::string& sDev2Type, const std::string& sDisconnectionType) {
    log_.Msg(Fmt("ocxfn TsReset %s %s %s %s %s", sDev1Name.c_str(), sDev1Type.c_str(), sDev2Name.c_str(),
                 sDev2Type.c_str(), sDisconnectionType.c_str()));
    auto refuse = [this](std::string text) {
        log_.Msg(text);
        return text;
    };
    if (!FitsField(sDev1Name, kNumberField) || !FitsField(sDev2Name, kNumberField))
        return refuse(Fmt("ERROR TsReset device name longer than %zu characters", kNumberField - 1));
    // The second device may be left out (empty, or "-1"); any other name must
    // be a device the bus routines can open, or nothing would be unrouted.
    const bool second = !sDev2Name.empty() && sDev2Name.find("-1") == std::string::npos;
    if (!IsBoardDeviceName(sDev1Name)) return refuse(Fmt("ERROR TsReset unknown device name [%s]", sDev1Name.c_str()));
    if (second && !IsBoardDeviceName(sDev2Name))
        return refuse(Fmt("ERROR TsReset unknown device name [%s]", sDev2Name.c_str()));
    int type1 = ScDevTypeFromWord(sDev1Type);
    // The limit catches kScUnknownType (1000), which ScDevTypeFromWord gives when the argument
    // holds none of its words; the device name then decides. TsSlotInfoGet sets the type again
    // from the name for each device it opens.
    if (type1 > 100) type1 = ScDevTypeFromName(sDev1Name);
    int type2 = ScDevTypeFromWord(sDev2Type);
    if (type2 > 100) type2 = ScDevTypeFromName(sDev2Name);
    int h1 = -1, h2 = -1;
    std::string error;
    // A device that does not open (no such device on the boards) is refused
    // before anything is unrouted, so that no line is left half reset.
    const bool opened1 = TsSlotInfoGet(log_, sDev1Name, h1, type1, error) == 0;
    // Without a second device the open is skipped and counts as done, and h2 stays -1.
    const bool opened2 = !second || TsSlotInfoGet(log_, sDev2Name, h2, type2, error) == 0;
    if (!opened1 || !opened2) {
        // Only a device that did open is closed. When both opens failed, the error text is the
        // second device's, because it replaced the first.
        if (opened1) TsDeviceClose(log_, h1, type1, sDev1Name);
        if (second && opened2) TsDeviceClose(log_, h2, type2, sDev2Name);
        return refuse("ERROR TsReset " + error);
    }
    log_.Msg(Fmt("dlgc  unroute(%i, %i, %i, %i, %i) call", h1, type1, h2, type2, 0));
    // With two devices both stop listening; with one, only that device does, and what another
    // device hears from it is not touched.
    const int rc = second ? nr_scunroute(h1, type1, h2, type2, SC_FULLDUP) : (Unlisten(h1, type1) == -1 ? -1 : 0);
    // Both error numbers are read before the closes, which could replace them.
    const int savedErrno = errno;
    const int fileErrno = dx_fileerrno();
    TsDeviceClose(log_, h1, type1, sDev1Name);
    if (second) TsDeviceClose(log_, h2, type2, sDev2Name);
    if (rc != 0)
        return refuse(Fmt("unroute returned %i, errno is %i, dx_fileerrno=[%i, %s, %s]", rc, savedErrno, fileErrno,
                          FileErrorName(fileErrno), FileErrorText(fileErrno)));
    std::string result;
    // A failure here ends the reset, so the second device is then not routed back to its line.
    // RouteResources has already logged the text.
    if (std::string failed = RouteResources(sDev1Name); !failed.empty()) return failed;
    if (second)
        if (std::string failed = RouteResources(sDev2Name); !failed.empty()) return failed;
    log_.Msg("dlgc  TsReset finished");
    return "";
}

} // namespace zktel
