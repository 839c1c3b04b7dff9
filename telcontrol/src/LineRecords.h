// One record per line: devices and handles, the call in progress, the
// caller's data and the per-line timers. The chain holds 301 records made
// once at hardware start-up; a line takes the first free record and keeps it.
//
// Sharing: the host's thread, the board event thread and the timer all use
// the records. The flags and counters they share are atomics; the texts and
// the other fields are read and written under the record's mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <voiceboard/board.h>

#include "CallerId.h"

namespace zktel {

class TraceLog;
struct LoadedPlay;

// Capacities of the record's text fields (with the terminating zero of the
// record layout the host knows); longer text is refused, never cut.
inline constexpr std::size_t kNumberField = 100; // caller id, dialled number, name, device names
inline constexpr std::size_t kProtocolField = 300;
inline constexpr std::size_t kDisplayNameField = 200;
inline constexpr std::size_t kPathField = 512;

// True when text fits a field of `capacity` bytes (capacity - 1 characters).
inline bool FitsField(std::string_view text, std::size_t capacity) { return text.size() < capacity; }

enum CallDirection : std::int32_t { kNoCall = 0, kCallInbound = 1, kCallOutbound = 2 };

// lRecordingOrPausedStatus: a recording runs, or the pause key paused it (its file closed).
inline constexpr std::int32_t REC_IS_ACTIVE = 1;
inline constexpr std::int32_t REC_IS_PAUSED = 2;

struct LineInfo {
    explicit LineInfo(int index) : index(index), lHostLineId(index) {}

    const int index; // place in the chain, 0 .. 300

    // Handles: written when the line is opened or closed (host's thread),
    // read by every thread.
    std::atomic<std::int32_t> chdev{0};
    std::atomic<std::int32_t> linedev{0};
    std::atomic<std::int32_t> dtidev{0};
    std::atomic<std::int32_t> dev_GetNetworkH{0};
    std::atomic<std::int32_t> dev_GetVoiceH{0};
    std::atomic<std::int32_t> iRecordKind{0}; // 0 a line, 1 a board's signalling channel
    std::atomic<std::int32_t> lHostLineId;

    // Call state.
    std::atomic<std::int32_t> iCallDirection{kNoCall};
    std::atomic<std::int32_t> lRingCount{0};
    std::atomic<std::int32_t> lRingsBeforeAnswer{0};
    std::atomic<std::int32_t> gc_call_state{0};
    std::atomic<std::int32_t> crn{0};
    std::atomic<std::int32_t> crn_used{0};
    std::atomic<std::int32_t> iVoiceAttachedAtOpen{0};
    std::atomic<std::int32_t> iWaitCallArmed{0};
    std::atomic<std::int32_t> iGc_OpenExCompleted{0};
    std::atomic<std::int32_t> iInitialHookState{0};
    std::atomic<std::int32_t> iOnHookArrived{0};
    std::atomic<std::int32_t> iOutOfService{0};
    std::atomic<std::int32_t> iRule_SendDisconnectOnLoopCurrentDrop{0};

    // Silence detection of recordings: the level (0 = off, 1 to 100) and the
    // length in 100 ms units.
    std::atomic<std::int32_t> silenceLevel{10};
    std::atomic<std::int32_t> lSilenceTime{20};

    // Global Call calls: the media ids cleared when a call connects, and a
    // call that the control ends itself (a failed call request) whose drop
    // and release the host does not hear of.
    std::atomic<std::int32_t> dwPlayId{0};
    std::atomic<std::int32_t> dwRecId{0};
    std::atomic<std::int32_t> dwRecTaskId{0};
    std::atomic<std::int32_t> dwRecIdForResume{0};
    std::atomic<std::int32_t> lRecordingOrPausedStatus{0};
    std::atomic<std::int32_t> iReleaseUnreported{0};

    // Analog channel status (filled by the line's configuration): the ring
    // edge parameter (1: rings reported on their rising edge) and the user
    // tones, slot n the n-th user tone applied, its id and its name (under
    // `mutex`). The in-play and in-record control keys are in use.
    static constexpr int kUserToneSlots = 40;
    std::atomic<std::int32_t> lRingEdge{0};
    std::int32_t iToneUserID[kUserToneSlots] = {};
    std::string sToneUserName[kUserToneSlots];
    std::atomic<std::int32_t> iPlayControlsUsed{0};
    std::atomic<std::int32_t> iRecControlsUsed{0};

    // Play and record (under `mutex` unless atomic). The transfer chain of
    // the running play or recording and its tables belong to the play and
    // record engines; the queued requests wait for the channel to be idle.
    struct QueuedPlayRequest {
        bool filled = false;
        std::string strSoundFile;
        std::int32_t lPlayId = 0, lParam1 = 0, lParam2 = 0;
        std::string strParam1, strParam2;
        std::int32_t lEnabled = 0;
        char keys[10] = {};
    };
    struct QueuedRecRequest {
        bool filled = false;
        std::string strSoundFile;
        std::int32_t lRecId = 0, lParam1 = 0, lParam2 = 0;
        std::string strParam1, strParam2;
    };
    QueuedPlayRequest QueuedPlay;
    QueuedRecRequest QueuedRec;
    DV_TPT tptPlay[20] = {};
    DV_TPT tptSecond[20] = {};
    DX_XPB xpbPlay{};
    DX_IOTT* hPlayRec_IottChainStart = nullptr;
    DX_IOTT* hPlay_IottChainInitial = nullptr;
    DX_IOTT* hRec_Iott = nullptr;
    DX_IOTT* pIottEntryCurrent = nullptr;
    DX_IOTT* ModifiedIott = nullptr;
    char* ModifiedIott_OrigBufp = nullptr;
    std::int32_t ModifiedIott_OrigLength = 0;
    std::int32_t lOffsetInIottEntry = 0;
    std::atomic<std::int32_t> lTotalBytesInIottChain{0};
    std::atomic<std::int32_t> iPlayImmediately{0};
    std::atomic<std::int32_t> iStopIssuedAfterError{0};
    // Speed up, speed down, volume up, volume down, skip forward, skip back,
    // skip start, skip end, pause, resume (0 = no key).
    char chSpeedVolKeyControls[10] = {};
    std::atomic<std::int32_t> wRecFormat{0};
    std::string strRecFileRequested;
    std::string strRecFileRaw;
    std::atomic<std::int32_t> lRecCutMs{0};
    std::atomic<std::int32_t> lRecCutBytes{0};
    std::atomic<std::int32_t> iRecCutPending{0};
    std::atomic<std::int32_t> lMixRecDevice{0};
    std::atomic<std::int32_t> iTwoLineRecRouted{0};

    // The play engine's own fields (under `mutex` unless atomic): the play's
    // state (0 no play, 1 playing, 2 paused), its position marker (bytes
    // played up to the marker, the assumed rate in bytes per second, the
    // marker's time in 100 ns units and as text), and the one buffer of the
    // running play with its transfer entry and that entry's copy, which
    // hPlayRec_IottChainStart and hPlay_IottChainInitial point at while the
    // play lasts. The record pause and resume keys (0 = none).
    std::atomic<std::int32_t> lPlayState{0};
    std::int32_t playpos_LastByteCount = 0;
    std::int32_t CurrPlaybackSpeed = 4000;
    std::int64_t playpos_LastTimestamp = 0;
    std::string PlayPosMarkerText;
    std::shared_ptr<const LoadedPlay> playBuffer; // shared with other lines playing the same list
    DX_IOTT playIott{};
    DX_IOTT playIottCopy{};
    // A paused play: the completion of its pause's stop was handled, and
    // its end was asked for (by PlayStop or PlayStart) before that.
    std::int32_t iPauseStopHandled = 0;
    std::int32_t iPausedPlayEndAsked = 0;
    std::atomic<char> chRecKeyPause{0};
    std::atomic<char> chRecKeyResume{0};
    // Record engine (under `mutex` unless atomic): the save name given to a truncating stop, the
    // transfer entry and tables of the running recording, and the recording
    // that ended last as the host hears of it (its raw file and its own id;
    // the running id is cleared when the board ends the recording).
    std::string strSaveFname;
    DX_IOTT iottRec{};
    DV_TPT tptRec[20] = {};
    DX_XPB xpbRec{};
    std::string strRecFileFinished;
    std::int32_t dwRecIdFinished = 0;

    // Dialling and call progress (texts under `mutex`).
    std::atomic<std::int32_t> iReadTonesConfigFromConfigLineXml{0};
    std::atomic<std::int32_t> iDialPending{0};
    std::atomic<std::int32_t> iMakeCallDialPending{0};
    std::atomic<std::int32_t> lAtdx_LineSt{0};
    std::atomic<std::int32_t> lAtdx_State{0};
    std::string strDialString;
    std::string strCallProgressOptions;
    std::string strPbxDisplay;

    // The timer's counters, in 10 ms ticks.
    std::atomic<std::int32_t> lTimer_RingsGoAway{0};
    std::atomic<std::int32_t> lTimer_RingsIgnore_InGuardTimeAfterHangup{0};

    // Texts, under `mutex`. strDxxx empty: the record is free.
    mutable std::mutex mutex;
    std::string strDxxx;
    std::string strDti;
    std::string strProtocol;
    std::string strDisplayName;
    std::string strConfigLineFilename;
    std::string strCallerID;
    std::string strName;
    std::string strDialed;
    CT_DEVINFO ctDevInfo{};
    // Words of the line's configuration on which its voice is routed to its
    // network side ("oninit", "onopen", "onanswer", "onconnected").
    std::string routetonetwork;
    // Global Call calls (under `mutex`): the rule words of the line's
    // configuration ("onreset", "on_GCEV_OPENEX"; "onopen", "onanswer",
    // "onconnected"), the options text of the host's last make-call request
    // and its call-progress block.
    std::string setstateinservice;
    std::string Dial_strParam2;
    DX_CAP zDial_DxCap{};
    // Analog caller-id items of the last ring, as the board gave them (each
    // cut to its field, CallerId.h), refilled at every ring.
    CallerIdFields callerIdItems;

    // ---- Line configuration and placing calls (LineConfig.cpp, Tones.cpp,
    // SetupBlocks.cpp, Dialling.cpp), under `mutex`. The tone table holds one
    // entry per tone id 191 to 260 (entry id - 191); the dial prefix rule;
    // the ISDN set-up texts of <isdn><msgSetup> (the defcc and defgc words in
    // the key orders of SetupBlocks.h); the host's last make-call arguments
    // that nothing but the trace reads.
    struct ToneDef {
        std::int32_t iInUse = 0;
        std::string sToneName;
        std::int32_t iToneId = 0;
        std::int32_t iFreq1 = 0, iFreq1Dev = 0, iFreq2 = 0, iFreq2Dev = 0;
        std::int32_t iOn = 0, iOnDev = 0, iOff = 0, iOffDev = 0, iCount = 0;
        std::int32_t iDisableFlags = 0, iEnableFlags = 0;
    };
    static constexpr int kFirstToneId = 191;
    static constexpr int kToneDefs = 70;
    static constexpr int kIsdnDefcc = 15;
    static constexpr int kIsdnDefgc = 17;
    ToneDef ToneDefs[kToneDefs];
    std::string sRule_DialPrefix;
    std::string sIsdnDefsrc;
    std::string sIsdnDefcc[kIsdnDefcc];
    std::string sIsdnDefgc[kIsdnDefgc];
    std::int32_t Dial_hCall = 0, Dial_lTimeout = 0, Dial_lParam1 = 0, Dial_lParam2 = 0;
    std::string Dial_strParam1;

    std::string Dxxx() const;
    std::string Dti() const;
    std::string RouteToNetwork() const;
    // An opened line: it has a voice device name and an open voice channel.
    bool IsOpen() const { return chdev.load() > 0 && !Dxxx().empty(); }
    // Ids of the record, in the order the look-up compares them.
    bool Answers(std::int32_t id) const;
};

// A line is analog when its network device name holds "dxxx" (any case),
// else digital (Global Call).
bool IsAnalogLine(const LineInfo& record);

// Closes the line's voice channel when it holds one (chdev 1 or more) and
// logs the outcome; chdev is -1 after a close that succeeded, so that no
// later close reaches a handle the board may have given to another device.
void CloseVoice(LineInfo& record, TraceLog& log);

// Counts down a timer counter by one tick unless it is 0; true when this
// tick took it to 0. A value stored by another thread meanwhile is never lost.
bool CountDown(std::atomic<std::int32_t>& counter);

class LineInfoChain {
public:
    static constexpr int kRecords = 301;

    // Builds the 301 records once; a second call changes nothing.
    void Alloc();
    // Frees every record. Only once every thread that walks the chain has stopped.
    void Free();
    bool Allocated() const { return !records_.empty(); }

    std::size_t Size() const { return records_.size(); }
    LineInfo* At(std::size_t index) const { return index < records_.size() ? records_[index].get() : nullptr; }

    // The id is taken as a 16-bit signed number (a wider handle is cut to its
    // low 16 bits); the first record any of whose five ids equals it.
    LineInfo* FindLineStruct(std::int32_t id, const char* callerTag, TraceLog* log) const;
    LineInfo* FindFreeLineStruct() const;
    LineInfo* FindLineStructByVoiceName(std::string_view name) const;
    LineInfo* FindLineStructByNetworkName(std::string_view name) const;

    std::atomic<std::int32_t> lineCount{0};
    std::atomic<std::int32_t> voiceBoards{0};
    std::atomic<std::int32_t> dtiBoards{0};

private:
    std::vector<std::unique_ptr<LineInfo>> records_;
};

} // namespace zktel
