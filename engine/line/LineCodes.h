#pragma once
// The line event codes and the line states, by name. Event codes 0 to 127
// are keys (the character code of the key); the others are the control's
// ends and the engine's own time-outs and commands. A line state says which
// handler takes the line's next event (see ModuleRegistry.h).
#include <cstdint>

namespace engine {

namespace ev {
// Keys are codes 0 to 127.
constexpr std::int32_t KEY_FIRST = 0, KEY_LAST = 127;
// Keys that are kept as typed ahead during a module change: 31 to 127.
constexpr std::int32_t TYPEAHEAD_FIRST = 31;
constexpr bool IsKey(std::int32_t code) { return code >= KEY_FIRST && code <= KEY_LAST; }

constexpr std::int16_t PLAY_FINISHED = 8001;
constexpr std::int16_t REC_FINISHED = 8003;
constexpr std::int16_t TIMEOUT_HANGUP = 9001;
constexpr std::int16_t TIMEOUT_GOTOMODULE = 9002;
constexpr std::int16_t TIMEOUT_RECMAXTIME = 9003;
constexpr std::int16_t TIMEOUT_AWAITANSWER = 9004;
constexpr std::int16_t TIMEOUT_REPLAYMSG = 9005;
constexpr std::int16_t TIMEOUT_ENTERDATA = 9006;
constexpr std::int16_t TIMEOUT_CHECKONSTATE = 9007;
constexpr std::int16_t TIMEOUT_TIMETOREINITLINE = 9008;
constexpr std::int16_t TIMEOUT_UNLOADFORM = 9009;
constexpr std::int16_t TIMEOUT_WAITBEFORESENDINGPAGERMESSAGE = 9010;
constexpr std::int16_t TIMEOUT_INBANDSIGNAL_INTERDIGIT = 9011;
constexpr std::int16_t TIMEOUT_READYTOBEGINTRANSFER = 9012;
constexpr std::int16_t TIMEOUT_AFTERIDLE_ALLOWOUT = 9013;
constexpr std::int16_t TIMEOUT_BRIDGEAFTERDIALING = 9014;
constexpr std::int16_t TIMEOUT_READYTOCOMPLETETRANSFER = 9015;
constexpr std::int16_t TIMEOUT_MAKECALL_NORESPONSE = 9020;
constexpr std::int16_t TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG = 9021;
constexpr std::int16_t TIMEOUT_TRANSFER_PREFIX_PAUSEAFTER = 9030;
// The time-outs are 9001 to 9049: each makes "timeout" the line's last trigger.
constexpr std::int16_t TIMEOUT_FIRST = 9001, TIMEOUT_LAST = 9049;
constexpr std::int16_t TIMEOUT_PLAY_FINISHED_PLUSDIALOGICDELAY = 9090;
constexpr std::int16_t TIMEOUT_STARTHANGUPSTAGE2 = 9100;
constexpr std::int16_t TIMEOUT_WAITFORIDLEAFTERLINEDROP = 9101;
constexpr std::int16_t TIMEOUT_DOLINEDROP = 9102;
constexpr std::int16_t HOOKFLASHFINISHED = 9200;
constexpr std::int16_t XFER_INIT_FINISHED = 9202;
// The verdict of a Get Numbers verification script.
constexpr std::int16_t VERIFY_FAIL = 9220;
constexpr std::int16_t VERIFY_PASS = 9221;
constexpr std::int16_t REMOTEPARTY_DISCONNECT = 9250;
constexpr std::int16_t SILENCE_DETECTED = 9300;
constexpr std::int16_t LINE_SETCALLPARAMS = 9601;
// The end of a tone string the line generated.
constexpr std::int16_t TAPI_GENERATE = 9602;
constexpr std::int16_t TIMEOUT_RINGWENTAWAY = 9701;
constexpr std::int16_t CMD_RUN_SAME_MODULE_AGAIN = 9800;
} // namespace ev

namespace st {
// No call flow: events are dropped.
constexpr std::int32_t NONE = 0;
// The line states outside modules.
constexpr std::int32_t AWAITING_CALLS = 900;
constexpr std::int32_t END_OF_CALL = 901;
constexpr std::int32_t INDIAL_SIGNAL_CAPTURE = 4100;
constexpr std::int32_t HANDED_OFF = 5100;
constexpr std::int32_t MODULE_TRANSITION = 6001;
// Play.
enum Play : std::int32_t { PLAY_MSG = 1100, PLAY_MSG_FINISHED = 1101 };
// Record.
enum Record : std::int32_t { REC_PLAY_BEEP = 1200, REC_RECORDING = 1201 };
// Get Numbers.
enum GetNumbers : std::int32_t { GETNBRS_PLAY_WELC = 1300, GETNBRS_RX_DIGITS = 1301, GETNBRS_PLAY_CONFIRM = 1302 };
// Database Query.
enum DatabaseQuery : std::int32_t { DB_QUERY = 1400 };
// Run Program and Run VB Script.
enum Run : std::int32_t { RUN = 1500, RUN_WAIT_TILL_FINISHED = 1501 };
// Say Numbers.
enum SayNumbers : std::int32_t { SAYNBR_PLAY = 1600 };
// Send Email.
enum SendEmail : std::int32_t { EMAIL = 1800 };
// Transfer Call.
enum TransferCall : std::int32_t {
    XFER_1_START = 1901,
    XFER_2_ON_END_HOOK1_PLAY_DEST_NBR = 1902,
    XFER_3_AFTER_DIAL_DEST_NBR = 1903,
    XFER_4_PLAY_ANN = 1904,
    XFER_5A = 1905,
    XFER_5B = 1906,
    XFER_4_PLAY_ANN_DC_OUT_LEG = 1907,
    XFER_8_WAIT_END_CALL_IN_LEG = 1910,
    XFER_8_WAIT_END_CALL_OUT_LEG = 1911,
    XFER_6_DC_WAIT_OUTCOME_IN_LEG = 1921,
    XFER_6_DC_WAIT_OUTCOME_OUT_LEG = 1922,
};
// Outbound calls.
enum Dialout : std::int32_t {
    OUTBOUND_NUMERIC_PAGER = 1140,
    DIALOUT_PLAY_ACCEPT_AUTO = 1150,
    DIALOUT_PLAY_HUMAN_MSG = 1151,
    DIALOUT_REC_ANSWER_MACHINE_WELC_MSG = 1152,
    DIALOUT_PLAY_ON_ANSWER_MACHINE = 1153,
    WAIT_AFTER_DIALING_OUT = 5200,
};
} // namespace st

} // namespace engine
