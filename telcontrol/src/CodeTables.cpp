/*
 * Turns the numbers that telephony board libraries report into names and descriptions by a linear
 * search of constant tables, and offers two substring searches that ignore case. A public lookup
 * passes its code, in some families cut to the low 8 bits, to FindName or FindRow, then returns a
 * pointer to a literal or fills the caller's strings. A miss ends in the family's default text,
 * and the Global Call lookups with a status result mostly report it as -1 too. The one piece of
 * writable shared state is the buffer behind LineStatusBitsText. A new code normally needs just a
 * new row, but GcEventName also checks a fixed range before it searches.
 */
#include "CodeTables.h"
#include <algorithm>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace zktel {

namespace {

// A row of the tables that give a name alone. The name points to a string literal, so a lookup can
// hand the pointer out without copying it and the caller has nothing to free.
struct NameRow {
    std::int32_t code;
    const char* name;
};

// A row for families that also have a description. Both pointers refer to string literals and stay
// valid for the life of the program.
struct TextRow {
    std::int32_t code;
    const char* name;
    const char* text;
};

// Scans from the first row and stops at the first match, so a second row with the same code would
// never be reached. Taking the array by reference lets the compiler supply N, so no row count has
// to be kept in step with the table.
template <std::size_t N>
const char* FindName(const NameRow (&rows)[N], std::int32_t code, const char* fallback) {
    for (const NameRow& row : rows)
        if (row.code == code) return row.name;
    // The fallback comes back untouched, and it may be null: callers that must tell a miss from a
    // hit pass nullptr and test the result.
    return fallback;
}

// Gives the whole row, so that a caller gets name and text from a single search. The pointer leads
// into the constant table and is null on a miss, so it has to be tested before use.
template <std::size_t N>
const TextRow* FindRow(const TextRow (&rows)[N], std::int32_t code) {
    for (const TextRow& row : rows)
        if (row.code == code) return &row;
    return nullptr;
}

// Shared by the four voice families, whose misses keep the number in the text. Both strings are
// overwritten on either path, so nothing from an earlier call survives. Code 142 in kTdxEvent has
// no row and gives the fallback name with "unknown:142".
template <std::size_t N>
void NameAndText(const TextRow (&rows)[N], std::int32_t code, const char* fallback, std::string& name,
                 std::string& text) {
    if (const TextRow* row = FindRow(rows, code)) {
        name = row->name;
        text = row->text;
        return;
    }
    name = fallback;
    // The longest result is "unknown:-2147483648", 8 plus 11 characters and a terminator, 20 bytes
    // in all, so 32 leaves room.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "unknown:%d", static_cast<int>(code));
    text = buffer;
}

// Drops whatever the board puts above the low byte: 0x0103 becomes 3. The result lies between 0
// and 255 even for a negative code, since -1 becomes 255, so rows searched through it must have
// codes in that range.
std::int32_t Low8(std::int32_t code) { return code & 0xFF; }

// This family has no row for 0, so a zeroed code reads as "UnknownValue".
const NameRow kDevFamily[] = {{1, "CT_DFD41D"}, {2, "CT_DFD41E"}, {3, "CT_DFSPAN"},        {4, "CT_DFMSI"},
                              {5, "CT_DFDM3"},  {6, "CT_DFSCX"},  {7, "CT_DFNETSTRUCTIP"}, {8, "CT_DFSSP"}};
// Here 0 is a real value, as it is in the net type, bus mode and bus encoding tables. A field that
// was never filled in would therefore show a valid name and not the default.
const NameRow kDevMode[] = {{0, "CT_DMNETWORK"}, {1, "CT_DMRESOURCE"}};
// Codes 64 and 128 are still below 256, so they survive the cut to the low byte.
const NameRow kNetType[] = {{0, "CT_NTNONE"},           {1, "CT_NTT1"},   {2, "CT_NTE1"},
                            {3, "CT_NTANALOG"},         {4, "CT_NTMSI"},  {5, "CT_NTIPT"},
                            {64, "CT_NTTXZSWITCHABLE"}, {128, "CT_NTHIZ"}};
// The numbers jump from 1 to 5. Codes 2 to 4 give the default, so the code can't be used as an
// index into the rows.
const NameRow kBusMode[] = {
    {0, "CT_BMPEB"}, {1, "CT_BMSCBUS"}, {5, "CT_BMVIRTUAL"}, {6, "CT_BMH100"}, {7, "CT_BMH110"}};
const NameRow kBusEncoding[] = {{0, "CT_BEULAW"}, {1, "CT_BEALAW"}, {2, "CT_BELLAW"}, {3, "CT_BEBYPASS"}};
const NameRow kProtocolType[] = {{1, "CT_ISDN"}, {2, "CT_CAS"}, {3, "CT_R2MF"}, {4, "CT_CLEAR"}};

// States 8 to 10 have no row. These codes are compared whole, without the cut to the low byte that
// the device information gets.
const NameRow kChannelState[] = {{1, "CS_IDLE"}, {2, "CS_PLAY"},  {3, "CS_RECD"},  {4, "CS_DIAL"},  {5, "CS_GTDIG"},
                                 {6, "CS_TONE"}, {7, "CS_STOPD"}, {11, "CS_HOOK"}, {12, "CS_WINK"}, {13, "CS_CALL"}};

// Follows the usual C error numbers except for code 3, which here is the time-out ESR_TMOUT and
// not C's ESRCH. The system's own strerror would therefore describe that code differently.
const TextRow kErrno[] = {
    {2, "ENOENT", "No such file or directory; invalid device name; file or path not found."},
    {3, "ESR_TMOUT", "Timed out waiting for event."},
    {4, "EINTR", "A signal was caught."},
    {5, "EIO", "Error during a Windows open."},
    {7, "E2BIG", "Argument list too long"},
    {9, "EBADF", "Bad file number; invalid file descriptor."},
    {11, "EAGAIN",
     "No more processes. An attempt to create a new process failed because there are no more process slots, or "
     "there is not enough memory, or the maximum nesting level has been reached."},
    {12, "ENOMEM", "Not enough memory."},
    {13, "EACCES",
     "Permission denied; indicates a locking or sharing violation. File's permission setting or sharing mode does "
     "not allow the specified access."},
    {17, "EEXIST", "Files exist. An attempt has been made to create a file that already exists."},
    {18, "EXDEV",
     "Cross-device link. An attempt was made to move a file to a different device (using the rename function)."},
    {22, "EINVAL", "Invalid argument."},
    {24, "EMFILE", "Too many open files. No more file handles are available, so no more files can be opened."},
    {28, "ENOSPC",
     "Not enough space left on the device for the operation. No more space for writing is available on the device "
     "(for example, when the disk is full)"},
    {33, "EDOM", "Math argument."},
    {34, "ERANGE", "Result too large."},
};

// The codes are single-bit masks, tested one by one and not looked up by equality. Row order is
// the order of the names in the finished text, so moving a row changes that text. Bits 0x01 and
// 0x02 have no row and add nothing.
const NameRow kLineStatusBits[] = {{0x40, "RLS_DTMF"}, {0x08, "RLS_HOOK"},   {0x20, "RLS_LCSENSE"},
                                   {0x10, "RLS_RING"}, {0x04, "RLS_RINGBK"}, {0x80, "RLS_SILENCE"}};

// Codes are compared whole, and gaps such as 142 and 143 fall to the default. The row for 1000
// gives that code a fixed name and text in place of "unknown:1000".
const TextRow kTdxEvent[] = {
    {129, "TDX_PLAY", "Play Completed"},
    {130, "TDX_RECORD", "Record Completed"},
    {131, "TDX_GETDIG", "Get Digits Completed"},
    {132, "TDX_DIAL", "Dial Completed"},
    {133, "TDX_CALLP", "Call Progress Completed"},
    {134, "TDX_CST", "CST Event Received"},
    {135, "TDX_SETHOOK", "SetHook Completed"},
    {136, "TDX_WINK", "Wink Completed"},
    {137, "TDX_ERROR", "Error Event"},
    {138, "TDX_PLAYTONE", "Play Tone Completed"},
    {139, "TDX_GETR2MF", "Get R2MF completed"},
    {140, "TDX_BARGEIN", "Barge in completed"},
    {141, "TDX_NOSTOP", "No Stop needed to be Issued"},
    {144, "TDX_TXDATA", "Transmit Data Completed"},
    {145, "TDX_RXDATA", "Receive Data Completed"},
    {238, "DX_ATOMIC_ERR", "Error event for Atomic Funcs"},
    {1000, "TDX_UNKNOWN_1000", "Unknown_1000"},
};

// Codes 1 to 4 only; 0 has no row and is reported as unknown.
const TextRow kConnType[] = {
    {1, "CON_CAD", "connection due to cadence break"},
    {2, "CON_LPC", "connection due to loop current"},
    {3, "CON_PVD", "connection due to Positive Voice Detection"},
    {4, "CON_PAMD", " connection due to Positive Answering Machine Detection"},
};

// The numbers overlap with kCallAnalysis: 7 is CR_LGTUERR here but CR_BUSY there, and 8 is
// CR_OVRLPERR here but CR_NOANS there. The two tables must stay apart, and the caller has to know
// which kind of code it holds.
const TextRow kSitError[] = {
    {1, "CR_MEMERR", "out of memory trying to create temporary Special Information Tone (SIT) templates"},
    {2, "CR_TMOUTON", "Time-out waiting for a SIT"},
    {3, "CR_TMOUTOFF", "SIT too long (exceeds a ca_bmxtimefrq parameter)"},
    {4, "CR_UNEXPTN", "Unexpected SIT (the sequence of detected tones did not correspond to the SIT sequence)"},
    {5, "CR_MXFRQERR",
     "Invalid ca_mxtimefrq field in DX_CAP If the ca_mxtimefrq parameter for each SIT is nonzero, it must have a "
     "value greater than or equal to the ca_timefrq parameter for the same SIT"},
    {6, "CR_UPFRQERR", "Invalid upper frequency selection. This value must be nonzero for detection of any SIT"},
    {7, "CR_LGTUERR", "Lower frequency greater than upper frequency"},
    {8, "CR_OVRLPERR", "Overlap in selected SITs"},
};

// Results of a call analysis, not the reasons a tone detection failed, although both families use
// the CR_ prefix. Code 256 means CR_ERROR here and EGC_CEPT in kGcValue, so a code means nothing
// without its family.
const TextRow kCallAnalysis[] = {
    {7, "CR_BUSY", "called line was busy"},
    {8, "CR_NOANS", "called line did not answer"},
    {9, "CR_NORB", "called line did not ring."},
    {10, "CR_CNCT", "called line was connected"},
    {11, "CR_CEPT",
     "called line received operator intercept (SIT). The Extended Attribute functions provide information on the "
     "detected frequencies and durations"},
    {12, "CR_STOPD", "call Analysis stopped due to dx_stopch()"},
    {17, "CR_NODIALTONE", "called line failed to produce a dial tone (PerfectCall Call Analysis only)"},
    {18, "CR_FAXTONE", "called line was answered by a fax machine or a modem (PerfectCall Call Analysis only)"},
    {256, "CR_ERROR", "call analysis error occurred"},
};

// The first and last rows, 2049 and 2303, are also the limits that GcEventName tests before it
// searches. A row added outside them would not be found until that test is widened. Gaps such as
// 2061 are reported as unknown.
const NameRow kGcEvent[] = {
    {2049, "GCEV_TASKFAIL"},
    {2050, "GCEV_ANSWERED"},
    {2051, "GCEV_CALLPROGRESS"},
    {2052, "GCEV_ACCEPT"},
    {2053, "GCEV_DROPCALL"},
    {2054, "GCEV_RESETLINEDEV"},
    {2055, "GCEV_CALLINFO"},
    {2056, "GCEV_REQANI"},
    {2057, "GCEV_SETCHANSTATE"},
    {2058, "GCEV_FACILITY_ACK"},
    {2059, "GCEV_FACILITY_REJ"},
    {2060, "GCEV_MOREDIGITS"},
    {2062, "GCEV_SETBILLING"},
    {2063, "GCEV_ATTACH"},
    {2064, "GCEV_ATTACH_FAIL"},
    {2065, "GCEV_DETACH"},
    {2066, "GCEV_DETACH_FAIL"},
    {2067, "GCEV_MEDIA_REQ"},
    {2068, "GCEV_STOPMEDIA_REQ"},
    {2069, "GCEV_MEDIA_ACCEPT"},
    {2070, "GCEV_MEDIA_REJ"},
    {2071, "GCEV_OPENEX"},
    {2072, "GCEV_OPENEX_FAIL"},
    {2081, "GCEV_ALERTING"},
    {2082, "GCEV_CONNECTED"},
    {2083, "GCEV_ERROR"},
    {2084, "GCEV_OFFERED"},
    {2086, "GCEV_DISCONNECTED"},
    {2087, "GCEV_PROCEEDING"},
    {2088, "GCEV_PROGRESSING"},
    {2089, "GCEV_USRINFO"},
    {2090, "GCEV_FACILITY"},
    {2091, "GCEV_CONGESTION"},
    {2094, "GCEV_D_CHAN_STATUS"},
    {2096, "GCEV_NOUSRINFOBUF"},
    {2097, "GCEV_NOFACILITYBUF"},
    {2098, "GCEV_BLOCKED"},
    {2099, "GCEV_UNBLOCKED"},
    {2100, "GCEV_ISDNMSG"},
    {2101, "GCEV_NOTIFY"},
    {2102, "GCEV_L2FRAME"},
    {2103, "GCEV_L2BFFRFULL"},
    {2104, "GCEV_L2NOBFFR"},
    {2105, "GCEV_REQMOREINFO"},
    {2106, "GCEV_CALLSTATUS"},
    {2107, "GCEV_MEDIADETECTED"},
    {2112, "GCEV_DIVERTED"},
    {2113, "GCEV_HOLDACK"},
    {2114, "GCEV_HOLDCALL"},
    {2115, "GCEV_HOLDREJ"},
    {2116, "GCEV_RETRIEVEACK"},
    {2117, "GCEV_RETRIEVECALL"},
    {2118, "GCEV_RETRIEVEREJ"},
    {2119, "GCEV_NSI"},
    {2120, "GCEV_TRANSFERACK"},
    {2121, "GCEV_TRANSFERREJ"},
    {2122, "GCEV_TRANSIT"},
    {2123, "GCEV_RESTARTFAIL"},
    {2128, "GCEV_ACKCALL"},
    {2129, "GCEV_SETUPTRANSFER"},
    {2130, "GCEV_COMPLETETRANSFER"},
    {2131, "GCEV_SWAPHOLD"},
    {2132, "GCEV_BLINDTRANSFER"},
    {2133, "GCEV_LISTEN"},
    {2134, "GCEV_UNLISTEN"},
    {2135, "GCEV_DETECTED"},
    {2136, "GCEV_FATALERROR"},
    {2137, "GCEV_RELEASECALL"},
    {2138, "GCEV_RELEASECALL_FAIL"},
    {2144, "GCEV_DIALTONE"},
    {2145, "GCEV_DIALING"},
    {2146, "GCEV_ALARM"},
    {2147, "GCEV_MOREINFO"},
    {2149, "GCEV_SENDMOREINFO"},
    {2150, "GCEV_CALLPROC"},
    {2151, "GCEV_NODYNMEM"},
    {2152, "GCEV_EXTENSION"},
    {2154, "GCEV_GETCONFIGDATA"},
    {2155, "GCEV_GETCONFIGDATA_FAIL"},
    {2156, "GCEV_SETCONFIGDATA"},
    {2157, "GCEV_SETCONFIGDATA_FAIL"},
    {2158, "GCEV_SERVICEREQ"},
    {2160, "GCEV_SERVICERESP"},
    {2161, "GCEV_SERVICERESPCMPLT"},
    {2303, "GCEV_FACILITYREQ"},
};

// Has no row for 0, so a zeroed state counts as a miss and gives -1.
const NameRow kDataLinkState[] = {{1, "DATA_LINK_DOWN"}, {2, "DATA_LINK_UP"}};
const NameRow kGcLineState[] = {{0, "GCLS_INSERVICE"}, {1, "GCLS_MAINTENANCE"}, {2, "GCLS_OUT_OF_SERVICE"}};
// Apart from GCST_NULL, each state is a single bit, but the lookup compares for equality. A
// combination such as 5, accepted plus connected, finds no row, and neither does the unused bit
// 512.
const NameRow kGcCallState[] = {
    {0, "GCST_NULL"},
    {1, "GCST_ACCEPTED"},
    {2, "GCST_ALERTING"},
    {4, "GCST_CONNECTED"},
    {8, "GCST_OFFERED"},
    {16, "GCST_DIALING"},
    {32, "GCST_IDLE"},
    {64, "GCST_DISCONNECTED"},
    {128, "GCST_DIALTONE"},
    {256, "GCST_ONHOLDPENDINGTRANSFER"},
    {1024, "GCST_DETECTED"},
    {2048, "GCST_PROCEEDING"},
    {4096, "GCST_SENDMOREINFO"},
    {8192, "GCST_GETMOREINFO"},
    {16384, "GCST_CALLROUTING"},
};
// Code 8 is a value of its own, GCCT_UNKNOWN, and differs from the default name that a missing
// code such as 5 receives.
const NameRow kGcConnectType[] = {{0, "GCCT_NA"},   {1, "GCCT_CAD"},        {2, "GCCT_LPC"},       {3, "GCCT_PVD"},
                                  {4, "GCCT_PAMD"}, {6, "GCCT_INPROGRESS"}, {7, "GCCT_DISCARDED"}, {8, "GCCT_UNKNOWN"},
                                  {9, "GCCT_FAX1"}, {10, "GCCT_FAX2"}};

// One text shared by several rows of kGcValue, which is why it has to be declared above that
// table.
const char* const kInternalUse = "Internal Dialogic use only";

// Holds two families in one table: the EGC_ errors from 1 to 327 and the GCRV_ results from 1280
// to 1378, besides -1 and 0 for failure and success. Their ranges don't meet, so one search serves
// both. Similar conditions have a number in each, as with busy: 149 is EGC_BUSY and 1289 is
// GCRV_BUSY.
const TextRow kGcValue[] = {
    {-1, "GC_ERROR", "GC_ERROR"},
    {0, "GC_SUCCESS", "GC_SUCCESS"},
    {1, "EGC_NOCALL", "No call was made or transferred"},
    {2, "EGC_ALARM", "Function interrupted by alarm"},
    {3, "EGC_ATTACHED", "Resource is already attached"},
    {4, "EGC_DEVICE", "Bad device handle"},
    {5, "EGC_INVPROTOCOL", "Invalid protocol name"},
    {7, "EGC_PROTOCOL", "Protocol error"},
    {8, "EGC_SYNC", "The mode flag must be EV_ASYNC"},
    {9, "EGC_TIMEOUT", "Multi-tasking function timed out"},
    {10, "EGC_UNSUPPORTED", "Function is not supported"},
    {11, "EGC_USER", "Function interrupted by user"},
    {12, "EGC_VOICE", "No voice resource attached"},
    {13, "EGC_NDEVICE", "Too many devices opened"},
    {14, "EGC_NPROTOCOL", "Cannot open another protocol"},
    {15, "EGC_BADFCN", "Bad function code"},
    {16, "EGC_TSRNOTACTIVE", "The resident service is not active"},
    {17, "EGC_COMPATIBILITY", "Incompatible components"},
    {19, "EGC_EVTERR", kInternalUse},
    {20, "EGC_PUTEVT", "Error queuing an event"},
    {21, "EGC_MAXDEVICES", "Exceeded the maximum number of devices"},
    {22, "EGC_OPENH", "Error opening a voice channel"},
    {24, "EGC_INTERR", "Internal Global Call error"},
    {25, "EGC_NOMEM", "Out of memory"},
    {26, "EGC_PFILE", "Error opening the parameter file"},
    {27, "EGC_TIMER", "Error starting a timer"},
    {28, "EGC_FILEWRITE", "Error writing a file"},
    {29, "EGC_SYSTEM", "System error"},
    {30, "EGC_VOXERR", kInternalUse},
    {50, "EGC_DTIERR", kInternalUse},
    {57, "EGC_ERR", kInternalUse},
    {64, "EGC_LINERELATED", "Line-related error"},
    {65, "EGC_INVSTATE", "Invalid state"},
    {66, "EGC_INVCRN", "Invalid call reference number"},
    {67, "EGC_INVLINEDEV", "Invalid line device passed"},
    {68, "EGC_INVPARM", "Invalid parameter"},
    {69, "EGC_SRL", "Standard runtime library error"},
    {128, "EGC_OTHERERRORS", kInternalUse},
    {129, "EGC_USRATTRNOTSET", "User attribute is not set for this line device"},
    {130, "EGC_INVMETAEVENT", "Invalid meta-event"},
    {131, "EGC_GCDBERR", "Error in the Global Call database"},
    {132, "EGC_NAMENOTFOUND", "Name not found"},
    {133, "EGC_DRIVER", "Driver error"},
    {134, "EGC_FILEREAD", "Error reading a file"},
    {135, "EGC_FILEOPEN", "Error opening a file"},
    {136, "EGC_TASKABORTED", "Task aborted"},
    {137, "EGC_CCLIBSPECIFIC", "Call control library specific error"},
    {138, "EGC_XMITALRM", "Error sending an alarm"},
    {139, "EGC_SETALRM", "Error setting the alarm mask"},
    {140, "EGC_CCLIBSTART", "A call control library could not be started"},
    {141, "EGC_ALARMDBINIT", "Alarm database initialisation failed"},
    {142, "EGC_INVDEVNAME", "Invalid device name"},
    {143, "EGC_DTOPEN", "Error opening the network device"},
    {144, "EGC_GCNOTSTARTED", "Global Call is not started"},
    {145, "EGC_DUPENTRY", "Duplicate entry"},
    {146, "EGC_ILLSTATE", "Function is not valid in this state"},
    {147, "EGC_FUNC_NOT_DEFINED", "Function is not defined"},
    {148, "EGC_GC_STARTED", "Global Call is already started"},
    {149, "EGC_BUSY", "Line is busy"},
    {150, "EGC_NOANSWER", "Ring with no answer"},
    {151, "EGC_NOT_INSERVICE", "Number not in service"},
    {152, "EGC_NOVOICE", "Call connected but no voice detected"},
    {153, "EGC_NORB", "No ringback detected"},
    {256, "EGC_CEPT", "operator intercept"},
    {257, "EGC_STOPD", "call progress stopped"},
    {258, "EGC_CPERROR", "Call progress error"},
    {259, "EGC_DIALTONE", "No dial tone detected"},
    {260, "EGC_ROUTEFAIL", "Routing failed"},
    {261, "EGC_DTUNLISTEN", "Network device unlisten failed"},
    {262, "EGC_DXUNLISTEN", "Voice device unlisten failed"},
    {263, "EGC_AGUNLISTEN", "Analog device unlisten failed"},
    {264, "EGC_DTGETXMITSLOT", "Network device transmit time slot query failed"},
    {265, "EGC_DXGETXMITSLOT", "Voice device transmit time slot query failed"},
    {266, "EGC_AGGETXMITSLOT", "Analog device transmit time slot query failed"},
    {267, "EGC_DTLISTEN", "Network device listen failed"},
    {268, "EGC_DXLISTEN", "Voice device listen failed"},
    {269, "EGC_AGLISTEN", "Analog device listen failed"},
    {270, "EGC_NO_MORE_AVL", "No more resources available"},
    {271, "EGC_UNALLOCATED", "Number not allocated"},
    {272, "EGC_CONGESTION", "Congestion"},
    {273, "EGC_REJECT", "Call rejected"},
    {274, "EGC_GETXMITSLOT", "Transmit time slot query failed"},
    {275, "EGC_LISTEN", "Listen failed"},
    {276, "EGC_UNLISTEN", "Unlisten failed"},
    {277, "EGC_RESETABLE_FATALERROR", "Fatal error that a reset of the line device recovers"},
    {278, "EGC_RECOVERABLE_FATALERROR", "Fatal error that closing and re-opening the line device recovers"},
    {279, "EGC_NON_RECOVERABLE_FATALERROR", "Fatal error that cannot be recovered"},
    {280, "EGC_FATALERROR_ACTIVE", "A fatal error is active on the line device"},
    {281, "EGC_FATALERROR_OCCURRED", "A fatal error occurred on the line device"},
    {288, "EGC_ASYNC", "The mode flag must be EV_SYNC"},
    {289, "EGC_DT_GETPARM", "Network device parameter query failed"},
    {290, "EGC_DT_SETPARM", "Network device parameter setting failed"},
    {291, "EGC_ANM", "Answer message error"},
    {292, "EGC_CCLIB_NOTFOUND", "Call control library not found"},
    {293, "EGC_INVCCLIBFUNC", "Invalid call control library function"},
    {294, "EGC_INVCCLIB", "Invalid call control library"},
    {295, "EGC_RTCMINIT", "Run-time control manager initialisation failed"},
    {304, "EGC_INVTARGETTYPE", "Invalid target type"},
    {305, "EGC_INVTARGETID", "Invalid target id"},
    {306, "EGC_INVPARMBLK", "Invalid parameter block"},
    {307, "EGC_INVDATABUFFSIZE", "Invalid data buffer size"},
    {308, "EGC_INVSETID", "Invalid set id"},
    {309, "EGC_INVPARMID", "Invalid parameter id"},
    {310, "EGC_PARM_UPDATEPERM_ERR", "Parameter may not be updated"},
    {311, "EGC_PARM_VALUESIZE_ERR", "Invalid parameter value size"},
    {312, "EGC_PARM_VALUE_ERR", "Invalid parameter value"},
    {313, "EGC_INVPARM_TARGET", "Parameter is not valid for this target"},
    {314, "EGC_INVPARM_GCLIB", "Parameter is not valid for Global Call"},
    {315, "EGC_INVPARM_CCLIB", "Parameter is not valid for the call control library"},
    {316, "EGC_INVPARM_PROTOCOL", "Parameter is not valid for the protocol"},
    {317, "EGC_INVPARM_FIRMWARE", "Parameter is not valid for the firmware"},
    {318, "EGC_PARM_DATATYPE_ERR", "Invalid parameter data type"},
    {319, "EGC_NEXT_PARM_ERR", "Error getting the next parameter"},
    {320, "EGC_INVUPDATEFLAG", "Invalid update flag"},
    {321, "EGC_INVQUERYID", "Invalid query id"},
    {322, "EGC_QUERYEDATA_ERR", "Invalid query data"},
    {323, "EGC_ATTACH_ERROR", "Resource attach failed"},
    {324, "EGC_PARM_FAILURE", "Parameter failure"},
    {325, "EGC_NOCCLIBSTARTED", "No call control library was started"},
    {326, "EGC_GLARE", "Glare: an inbound call arrived while placing a call"},
    {327, "EGC_DEVICE_REG_ERR", "Device registration failed"},
    {1280, "GCRV_NORMAL", "normal completion "},
    {1281, "GCRV_ALARM", "event caused by alarm "},
    {1282, "GCRV_TIMEOUT", "event caused by timeout "},
    {1283, "GCRV_PROTOCOL", "protocol error "},
    {1284, "GCRV_NOANSWER", "no answer "},
    {1285, "GCRV_INTERNAL", "internal error "},
    {1286, "GCRV_CCLIBSPECIFIC", "call control library specific result "},
    {1287, "GCRV_NOVOICE", "call connected but no voice detected "},
    {1288, "GCRV_SIGNALLING", "signalling change "},
    {1289, "GCRV_BUSY", "Line is busy"},
    {1296, "GCRV_OOF", "out of frame alarm"},
    {1297, "GCRV_LOS", "loss of signal alarm"},
    {1298, "GCRV_DPM", "driver performance monitor alarm"},
    {1299, "GCRV_BPVS", "bipolar violation count saturation alarm"},
    {1300, "GCRV_ECS", "error count saturation alarm"},
    {1301, "GCRV_RYEL", "receive yellow alarm"},
    {1302, "GCRV_RCL", "receive carrier loss alarm"},
    {1303, "GCRV_FERR", "frame bit error alarm"},
    {1304, "GCRV_B8ZSD", "bipolar eight zero substitution detected alarm"},
    {1305, "GCRV_RBL", "receive blue alarm"},
    {1306, "GCRV_RLOS", "receive loss of sync alarm"},
    {1307, "GCRV_RED", "receive red alarm"},
    {1308, "GCRV_MFSERR", "multiframe signalling error alarm"},
    {1309, "GCRV_RSA1", "receive signalling all ones alarm"},
    {1310, "GCRV_RDMA", "receive distant multiframe alarm"},
    {1311, "GCRV_CECS", "CRC4 error count saturation alarm"},
    {1312, "GCRV_OOFOK", "out of frame alarm cleared"},
    {1313, "GCRV_LOSOK", "loss of signal alarm cleared"},
    {1314, "GCRV_DPMOK", "driver performance monitor alarm cleared"},
    {1315, "GCRV_BPVSOK", "bipolar violation count saturation alarm cleared"},
    {1316, "GCRV_ECSOK", "error count saturation alarm cleared"},
    {1317, "GCRV_RYELOK", "receive yellow alarm cleared"},
    {1318, "GCRV_RCLOK", "receive carrier loss alarm cleared"},
    {1319, "GCRV_FERROK", "frame bit error alarm cleared"},
    {1320, "GCRV_B8ZSDOK", "bipolar eight zero substitution alarm cleared"},
    {1321, "GCRV_RBLOK", "receive blue alarm cleared"},
    {1322, "GCRV_RLOSOK", "receive loss of sync alarm cleared"},
    {1323, "GCRV_REDOK", "receive red alarm cleared"},
    {1324, "GCRV_MFSERROK", "multiframe signalling error alarm cleared"},
    {1325, "GCRV_RSA1OK", "receive signalling all ones alarm cleared"},
    {1326, "GCRV_RDMAOK", "receive distant multiframe alarm cleared"},
    {1327, "GCRV_CECSOK", "CRC4 error count saturation alarm cleared"},
    {1344, "GCRV_NOT_INSERVICE", "number not in service"},
    {1345, "GCRV_NORB", "no ringback detected"},
    {1346, "GCRV_CEPT", "operator intercept"},
    {1347, "GCRV_STOPD", "call progress stopped"},
    {1348, "GCRV_CPERROR", "call progress error"},
    {1349, "GCRV_DIALTONE", "no dial tone detected"},
    {1350, "GCRV_UNALLOCATED:", "number not allocated"},
    {1351, "GCRV_CONGESTION", "congestion"},
    {1352, "GCRV_REJECT", "call rejected"},
    {1353, "GCRV_FATALERROR_ACTIVE", "a fatal error is active on the line device"},
    {1360, "GCRV_RESETABLE_FATALERROR", "fatal error that a reset of the line device recovers"},
    {1361, "GCRV_RECOVERABLE_FATALERROR", "fatal error that closing and re-opening the line device recovers"},
    {1362, "GCRV_NONRECOVERABLE_FATALERROR", "fatal error that cannot be recovered"},
    {1363, "GCRV_FATALERROR_OCCURRED", "a fatal error occurred on the line device"},
    {1364, "GCRV_NODYNMEM", "out of dynamic memory"},
    {1365, "GCRV_ATTACH_ERROR", "resource attach failed"},
    {1366, "GCRV_INFO_PRESENT_ALL", "all requested information is present"},
    {1367, "GCRV_INFO_PRESENT_MORE", "the requested information is present and more may follow"},
    {1368, "GCRV_INFO_SOME_TIMEOUT", "some information arrived before the time-out"},
    {1369, "GCRV_INFO_SOME_NOMORE", "some information arrived and no more will follow"},
    {1370, "GCRV_INFO_NONE_TIMEOUT", "no information arrived before the time-out"},
    {1371, "GCRV_INFO_NONE_NOMORE:", "no information arrived and no more will follow"},
    {1372, "GCRV_INFO_SENT", "the information was sent"},
    {1373, "GCRV_DESTINATION_ADDRESS_REQ", "the destination address is requested"},
    {1374, "GCRV_ORIGINATION_ADDRESS_REQ", "the origination address is requested"},
    {1375, "GCRV_MEDIA_REQ_CANCELLED", "the media request was cancelled"},
    {1376, "GCRV_NETWORK_OPEN_FAILED", "the network device could not be opened"},
    {1377, "GCRV_MEDIA_OPEN_FAILED", "the media device could not be opened"},
    {1378, "GCRV_GLARE", "glare: an inbound call arrived while placing a call"},
};

// Family 10's control-wide buffer: six names of at most 11 characters, each with its bar.
char gLineStatusBuffer[80];

} // namespace

// Like the five lookups below it, searches with the low byte alone: 0x0105 becomes 5 and gives
// "CT_DFDM3". The result is never null, because the fallback is a literal too.
const char* CtDevFamilyName(std::int32_t code) { return FindName(kDevFamily, Low8(code), "UnknownValue"); }
const char* CtDevModeName(std::int32_t code) { return FindName(kDevMode, Low8(code), "UnknownValue"); }
const char* CtNetTypeName(std::int32_t code) { return FindName(kNetType, Low8(code), "UnknownValue"); }
const char* CtBusModeName(std::int32_t code) { return FindName(kBusMode, Low8(code), "UnknownValue"); }
const char* CtBusEncodingName(std::int32_t code) { return FindName(kBusEncoding, Low8(code), "UnknownValue"); }
const char* CtProtocolTypeName(std::int32_t code) { return FindName(kProtocolType, Low8(code), "UnknownValue"); }

// Takes the code as it is, so 0x0101 gives "CS_UNKNOWN" and not the name of state 1.
const char* ChannelStateName(std::int32_t code) { return FindName(kChannelState, code, "CS_UNKNOWN"); }

// Uses FindRow because the error table has three columns, and replaces a null row by a literal, so
// the result can go straight into a trace line.
const char* ErrnoName(std::int32_t code) {
    const TextRow* row = FindRow(kErrno, code);
    return row ? row->name : "UNKNOWN";
}

// Searches the same table as ErrnoName, so the name and the description of one code come from the
// same row, or both are defaults.
const char* ErrnoText(std::int32_t code) {
    const TextRow* row = FindRow(kErrno, code);
    return row ? row->text : "Unknonwn Error";
}

// Joins the names in table order, not bit order: 0x48 gives "RLS_DTMF|RLS_HOOK|" with the bar left
// at the end, and no known bit gives an empty text. A caller that wants to keep the result must
// copy it before the next call.
const char* LineStatusBitsText(std::int32_t bits) {
    // The loop only appends, so without this the names from the previous call would stay in front.
    gLineStatusBuffer[0] = 0;
    for (const NameRow& row : kLineStatusBits) {
        // The inner parentheses are needed, since == binds tighter than & in C++.
        if ((bits & 0xFF & row.code) == 0) continue;
        // The last argument of strncat is the room left for characters and doesn't count the
        // terminator, hence the extra 1 taken off. With all six bits set the text has 56 letters
        // and underscores plus 6 bars, 62 characters, so nothing is cut in 80 bytes.
        std::strncat(gLineStatusBuffer, row.name, sizeof gLineStatusBuffer - std::strlen(gLineStatusBuffer) - 1);
        std::strncat(gLineStatusBuffer, "|", sizeof gLineStatusBuffer - std::strlen(gLineStatusBuffer) - 1);
    }
    return gLineStatusBuffer;
}

// The default name starts with DX_ and not TDX_, so a test for the TDX_ prefix doesn't match an
// unknown event.
void TdxEventNameAndText(std::int32_t code, std::string& name, std::string& text) {
    NameAndText(kTdxEvent, code, "DX_UNKNOWN", name, text);
}
void ConnTypeNameAndText(std::int32_t code, std::string& name, std::string& text) {
    NameAndText(kConnType, code, "CON_UNKNOWN", name, text);
}
// Shares its default name with CallAnalysisNameAndText. A "CR_UNKNOWN" in a trace therefore
// doesn't tell which of the two families was asked.
void SitErrorNameAndText(std::int32_t code, std::string& name, std::string& text) {
    NameAndText(kSitError, code, "CR_UNKNOWN", name, text);
}
void CallAnalysisNameAndText(std::int32_t code, std::string& name, std::string& text) {
    NameAndText(kCallAnalysis, code, "CR_UNKNOWN", name, text);
}

// Succeeds only when the code is within the range and also has a row: 2084 gives "GCEV_OFFERED"
// and 0. Code 2061 is within the range but has no row, so it drops through to the same
// "GCEV_Unknown" and -1 as a code outside it.
int GcEventName(std::int32_t code, std::string& name) {
    name = "GCEV_NOTYETSET";
    if (code >= 2049 && code <= 2303) {
        // The null fallback marks a miss, and it must be tested before the assignment because a
        // std::string can't be built from a null pointer.
        const char* found = FindName(kGcEvent, code, nullptr);
        if (found) {
            name = found;
            return 0;
        }
    }
    name = "GCEV_Unknown";
    return -1;
}

// Name and status both come from the one pointer, so they can't disagree: 2 gives "DATA_LINK_UP"
// and 0, while 3 gives the default and -1. The line and call state lookups below work the same
// way.
int DataLinkStateName(std::int32_t code, std::string& name) {
    const char* found = FindName(kDataLinkState, code, nullptr);
    name = found ? found : "DATA_LINK_UNKNOWN";
    return found ? 0 : -1;
}

int GcLineStateName(std::int32_t code, std::string& name) {
    const char* found = FindName(kGcLineState, code, nullptr);
    name = found ? found : "GCLS_UNKNOWN";
    return found ? 0 : -1;
}

// The default is "GCST_NOTYETSET", which differs from "GCST_NULL", the name of the real state 0.
int GcCallStateName(std::int32_t code, std::string& name) {
    const char* found = FindName(kGcCallState, code, nullptr);
    name = found ? found : "GCST_NOTYETSET";
    return found ? 0 : -1;
}

// Passes its default straight to FindName, as a miss isn't reported in the result. A caller that
// needs to notice one has to compare the name with "GCCT_UNABLETODETERMINE".
int GcConnectTypeName(std::int32_t code, std::string& name) {
    name = FindName(kGcConnectType, code, "GCCT_UNABLETODETERMINE");
    return 0;
}

// Doesn't go through NameAndText, because the default text here is a fixed word without the
// number. For a code with no row, such as 6, the caller must trace the number itself or it is
// lost.
void GcValueNameAndText(std::int32_t code, std::string& name, std::string& text) {
    if (const TextRow* row = FindRow(kGcValue, code)) {
        name = row->name;
        text = row->text;
        return;
    }
    name = "UNKNOWN";
    text = "Unknown";
}

// Tries the word at each place in the text in turn. The result points into the caller's text, so
// it is valid only as long as that text is. An empty word is never found, unlike with strstr,
// which would return the start of the text.
const char* StrStrNoCase(const char* text, const char* word) {
    if (!text || !word || !*text || !*word) return nullptr;
    const std::size_t length = std::strlen(word);
    for (const char* at = text; *at; ++at) {
        std::size_t i = 0;
        // The test of at[i] stops the comparison at the terminator, so it never reads past the
        // text. The casts matter because toupper is undefined for negative values, which a plain
        // char above 127 can have. Case follows the current C locale.
        while (i < length && at[i] &&
               std::toupper(static_cast<unsigned char>(at[i])) == std::toupper(static_cast<unsigned char>(word[i])))
            ++i;
        // Has to come before the test for the end of the text. Searching "Abc" for "BC" matches
        // both letters and leaves at[i] on the terminator, so the other order would miss a word
        // that ends the text.
        if (i == length) return at;
        if (!at[i]) return nullptr; // the rest of the text is shorter than the word
    }
    return nullptr;
}

// Works on lengths and not terminators, so the views may be parts of larger strings, and a zero
// byte counts as an ordinary character.
bool ContainsNoCase(std::string_view text, std::string_view word) {
    // std::search finds an empty word at the very start, which would make it occur in every
    // non-empty text. This keeps the answer in line with StrStrNoCase.
    if (word.empty()) return false;
    // The lambda takes its arguments as unsigned char, which converts each character before
    // toupper sees it.
    const auto at = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); });
    // An empty text also ends here with false, because the search then returns the end at once.
    return at != text.end();
}

} // namespace zktel
