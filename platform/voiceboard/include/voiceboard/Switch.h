// The simulated telephone switch behind the voice-board library, and its far
// end: the callers and called parties that tests (in process) and hvphone
// (over the socket) play.
//
// Threads: media moves in 20 ms frames on one media thread, which sleeps
// until what is due next and is woken only by work due sooner; on manual
// time the clock moves only by Advance, which runs the timers and frames due
// on its caller's thread. Each line's media work runs under that line's own
// lock. What a line heard is kept in blocks of a free list (src/SimImpl.h):
// the whole call when a far end asked for it, else its last two seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voiceboard::sim {

// The switch's settings, section [SimulatedBoard] of HV.INI.
struct Config {
    // Real time taken by one second of simulated time: 1.0 is real time,
    // 0.01 runs a hundred times faster.
    double timeScale = 1.0;
    // Manual time: the switch's clock stands still (at 0 when it starts)
    // until the far end moves it with Advance; the time scale is not used.
    bool manualTime = false;
    int voiceBoards = 1; // dxxxB1 .. dxxxB<n>
    int channelsPerBoard = 4; // dxxxB<b>C1 .. C<n>
    int analogBoards = 1; // the first boards have loop-start lines
    int digitalBoards = 0; // dtiB1 .. dtiB<n>
    int timeSlots = 23; // dtiB<b>T1 .. T<n>
    bool pbxDisplay = false; // boards with PBX integration (d42_)
    bool dm3DigitalBoards = true; // digital boards report the DM3 family, else Springware (CT_DFSPAN)
    // Socket of the far end: a plain file name in the program folder's
    // socket folder (voiceboard/FarEnd.h); empty: no socket.
    std::string socketName = "hvboard.sock";
    std::string programFolder; // where HV.INI was read; temp/ holds the socket
    // Every line keeps the whole of what it hears in a call (two minutes at
    // most), as when its far end asked for it (WantHeard); else a line keeps
    // the last two seconds of it unless asked. For tests that read it.
    bool heardWhole = false;
    // The media thread (real time only) asks for the real-time scheduling
    // class, which the process has when it may (root or CAP_SYS_NICE), so
    // that a loaded machine does not hold back its frames; otherwise it runs
    // as any thread. False: it never asks.
    bool realTimePriority = true;
};

// Reads [SimulatedBoard] of HV.INI in the program folder (HV_HOME, else the
// running program's folder). Missing keys keep their defaults.
Config LoadConfig();
Config LoadConfig(const std::string& programFolder);
std::string ProgramFolder();

// How the far end answers the next outbound call of a line.
enum class Answer { Person, Machine, Fax, Busy, NoAnswer, NoRingback, Sit, NoDialTone, Congestion };
std::optional<Answer> AnswerFromName(const std::string& name);
const char* AnswerName(Answer a);

struct AnswerPlan {
    Answer how = Answer::Person;
    double afterSeconds = 1.0; // ringing before the answer (person, machine, fax)
};

struct Offer {
    std::string ani; // caller number; empty: withheld
    std::string name; // caller name
    std::string dnis; // dialled number
    int rings = 10; // rings before the caller gives up
    int withheldReason = 0x81; // caller-id error when the number is withheld
    std::string pbxDisplay; // PBX display text (boards with PBX integration)
    // The caller-id message an analog line receives after the first ring:
    // its frame ("mdm" multiple data, "sdm" single data, "jclip" the
    // Japanese multiple data frame, "none" a message whose frame type the
    // board cannot read) and the items beside number, name and dialled
    // number. An empty date and time is the switch's clock (MMDDhhmm); an
    // empty general text is no general item (a single data frame makes its
    // own from the date and time and the number). The other items, empty,
    // are not in the message.
    std::string cidFrame = "mdm";
    std::string cidDateTime, cidGeneral, cidRedirect, cidQualifier, cidCallType, cidNetMessage;
};
// The caller-id frames of Offer::cidFrame; false for any other word.
bool KnownCallerIdFrame(const std::string& frame);
// The caller-id error of a withheld number by its word ("notavailable",
// "private", "outofarea", "publicphone", "unknownplan"); 0 for any other word.
int WithheldReasonFromName(const std::string& name);

// What the far end saw: "ringing", "offhook", "onhook", "connected",
// "disconnected", "play-start", "play-end", "record-start", "record-end",
// "dial", "tone", "alarm", "blocked", "unblocked", "digits".
struct FarEvent {
    uint64_t seq = 0;
    double time = 0; // simulated seconds since the switch started
    std::string channel;
    std::string event;
    std::map<std::string, std::string> details;
};

// One call that the control placed (analog dial after seizing the line, or a
// Global Call make-call), and how it ended.
struct CallRecord {
    std::string channel;
    std::string number;
    bool callProgress = false;
    bool digital = false;
    std::string outcome; // person, machine, fax, busy, noanswer, noringback, sit, nodialtone, congestion, stopped
    double time = 0;
    // A digital call or transfer: the set-up block it was given ("gclib",
    // "cclib", "" for none) and the calling number the network presents
    // (the block's, else the line's calling number).
    std::string setupBlock;
    std::string callingNumber;
};

struct LineInfo {
    std::string channel; // dxxxB1C1 or dtiB1T1
    bool analog = true;
    bool open = false;
    std::string hook; // "on" / "off" (analog)
    std::string state; // idle, ringing, offered, connected, dialling, disconnected
    // Who hears whom on the bus: the transmitter whose slot the line (its
    // analog front end or its time slot) listens to, and the same for the
    // line's voice channel; "voice <name>" or "line <name>", "" for none.
    std::string hears;
    std::string voiceHears; // "" too when the line has no voice channel
};

// Audio a line heard from the board: the bytes as played, and their format.
struct Heard {
    std::vector<uint8_t> bytes;
    int fileFormat = 1; // FILE_FORMAT_VOX
    int dataFormat = 8; // DATA_FORMAT_*
    int sampleRate = 8000;
    int bits = 8;
};

class Switch {
public:
    // The switch of this process, started from HV.INI on first use.
    static Switch& Instance();
    // Replaces the switch by a new one with these settings (every handle of
    // the old one becomes invalid). For tests.
    static Switch& Restart(const Config& config);
    // Stops the switch (its threads and socket). The next Instance() starts anew.
    static void Shutdown();

    virtual ~Switch() = default;
    virtual const Config& config() const = 0;
    // Simulated seconds since the switch started.
    virtual double Now() const = 0;
    // The media thread runs in the real-time scheduling class (never on manual time).
    virtual bool MediaThreadRealTime() = 0;

    // ---- manual time
    virtual bool ManualTime() const = 0;
    // Moves manual time on by `seconds`, running in time order every timer
    // (ring cadence, hook, dial and Global Call delays, call progress,
    // time-outs) and every 20 ms media frame that falls due (a timer before a
    // frame of the same time); returns when their work is done and their
    // events are queued. Concurrent calls run one after the other. "" = ok;
    // refused when the switch runs on real time.
    virtual std::string Advance(double seconds) = 0;
    // Waits (real time) until every queued board event has been taken and
    // its taker waits for the next one again: the board's event thread has
    // handled what the switch's time brought. False on time-out (nobody takes
    // events, or the taker is still busy).
    virtual bool WaitEventsTaken(std::chrono::milliseconds timeout) const = 0;

    // ---- far end
    virtual std::string OfferCall(const std::string& channel, const Offer& offer) = 0; // "" = ok, else why not
    virtual std::string SendDigits(const std::string& channel, const std::string& keys) = 0;
    virtual std::string SendAudioFile(const std::string& channel, const std::string& path) = 0;
    virtual std::string SendSilence(const std::string& channel, double seconds) = 0;
    virtual std::string SendTone(const std::string& channel, int frequency, double seconds) = 0;
    virtual std::string HangUp(const std::string& channel) = 0;
    virtual std::string SetNextAnswer(const std::string& channel, const AnswerPlan& plan) = 0;
    // Alarm on a digital board ("dtiB1") or one of its time slots.
    virtual std::string RaiseAlarm(const std::string& device, long alarmNumber, const std::string& name) = 0;
    virtual std::string SetBlocked(const std::string& timeslot, bool blocked) = 0;
    virtual std::string SetDChannel(const std::string& board, bool up) = 0;
    // A Global Call fatal error on a digital time slot's line device, with its
    // result value (GCRV_RESETABLE_FATALERROR, GCRV_RECOVERABLE_FATALERROR, ...).
    virtual std::string RaiseFatalError(const std::string& timeslot, int resultValue) = 0;
    // A channel status change (TDX_CST) with its datum on the voice channel
    // of a line, of a kind the switch does not make itself: a loop reversal
    // (DE_LCREV), a wink, a change code that only another board reports.
    virtual std::string RaiseChannelStatus(const std::string& line, unsigned short change, unsigned short datum) = 0;
    // Makes the next call of function (e.g. "dx_playiottdata", "gc_MakeCall")
    // on the device fail with this last-error value ("" device: any device).
    virtual void FailNext(const std::string& device, const std::string& function, long error) = 0;
    // The next gc_GetCRN of an event of the time slot succeeds and gives no
    // CRN (0), as a library does that leaves the call's number in the event
    // record alone.
    virtual void NoCrnNext(const std::string& timeslot) = 0;

    // ---- what happened
    virtual std::vector<CallRecord> CallLog() const = 0;
    virtual std::vector<LineInfo> Lines() const = 0;
    // What the line heard: the whole of its call (two minutes at most) when a
    // far end asked for it (WantHeard, KeepHeard, Config::heardWhole), else
    // its last two seconds. A line lets go of it when its call ends (either
    // side hangs up, or the call is dropped or reset), unless KeepHeard asked
    // to keep it.
    virtual Heard HeardAudio(const std::string& channel) const = 0;
    virtual void ClearHeard(const std::string& channel) = 0;
    // Keeps what the line hears past the end of its calls (until ClearHeard),
    // or lets it go with the end of the current call again. "" = ok.
    virtual std::string KeepHeard(const std::string& channel, bool keep) = 0;
    // Keeps the whole of what the line hears from now on to the end of its
    // current call (or of the next, when none is up), not only the last
    // seconds: for a save at the end of a watch. "" = ok.
    virtual std::string WantHeard(const std::string& channel) = 0;
    // Writes what the line heard as a WAV file. "" = ok.
    virtual std::string SaveHeard(const std::string& channel, const std::string& wavPath) const = 0;
    // Far-end events since `after` (a seq), optionally of one channel; the
    // switch keeps the last 10,000.
    virtual std::vector<FarEvent> FarEvents(uint64_t after, const std::string& channel = "") const = 0;
    // Waits (real time) for a far-end event after `after` matching channel and
    // event (empty matches all). Returns it, or nothing on time-out.
    virtual std::optional<FarEvent> WaitFarEvent(uint64_t after, const std::string& channel, const std::string& event,
                                                 std::chrono::milliseconds timeout) const = 0;
    virtual uint64_t LastFarSeq() const = 0;
    // Path of the far end's socket ("" when it does not listen).
    virtual std::string SocketPath() const = 0;
};

} // namespace voiceboard::sim
