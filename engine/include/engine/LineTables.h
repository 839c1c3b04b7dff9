#pragma once
// The engine's per-line and per-device records and the channel entries of the
// board configuration. The tables themselves are owned by HvEngine.
//
// Each table keeps the index range the design fixes, but a record is made
// only when it is first reached: an engine that opens four lines holds four
// line records, not 2001.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vbrt/Error.h>

namespace engine {

constexpr int kMaxLineId = 2000; // LineState 0..2000
constexpr int kMaxIvrDevices = 500; // IvrDevState 0..499
constexpr int kMaxChannelConfigs = 300; // ChannelConfig 0..299
constexpr int kGosubSlots = 101; // GosubFrame 0..100

// A table of records with the indexes 0 to Count - 1. operator[] makes the
// record when it is first reached; an index outside the range raises error 9
// (Subscript out of range), as a fixed array does.

template <typename Record, int Count>
class RecordTable {
public:
    static constexpr int kCount = Count;

    RecordTable() : slots_(Count) {}

    Record& operator[](int index) {
        std::unique_ptr<Record>& slot = Slot(index);
        if (!slot) slot = std::make_unique<Record>();
        return *slot;
    }
    // The record when it was reached before; nullptr otherwise (also for an
    // index outside the range).
    const Record* Find(int index) const {
        return index >= 0 && index < Count ? slots_[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // How many records have been made.
    int Reached() const {
        int n = 0;
        for (const auto& slot : slots_) n += slot ? 1 : 0;
        return n;
    }

private:
    std::unique_ptr<Record>& Slot(int index) {
        if (index < 0 || index >= Count) throw vbrt::VbError(vbrt::errSubscript);
        return slots_[static_cast<std::size_t>(index)];
    }
    std::vector<std::unique_ptr<Record>> slots_;
};

struct GosubFrame {
    std::int16_t iCallingHvsIdx = 0;
    std::string strCallingHvsPath;
    std::int16_t iCallingHvmIdx = 0;
    std::string strCallingHvmTitle;
    std::int16_t iReturnHvsIdx = 0;
    std::string strReturnHvsPath;
    std::int16_t iReturnHvmIdx = 0;
    std::string strReturnHvmTitle;
    std::string sRvList, sRvCsv, sRvXml;
};

// A line's gosub frames, slots 0 to 100 (the depth names the top frame).
// Only the slots reached so far are held; a slot keeps what it held when it
// is reached again (frames are reused unchanged between uses and calls). A
// slot outside 0..100 raises error 9, as the fixed array does.
class GosubFrames {
public:
    static constexpr int kSlots = kGosubSlots;
    GosubFrame& operator[](int slot) {
        if (slot < 0 || slot >= kSlots) throw vbrt::VbError(vbrt::errSubscript);
        if (static_cast<std::size_t>(slot) >= frames_.size()) frames_.resize(static_cast<std::size_t>(slot) + 1);
        return frames_[static_cast<std::size_t>(slot)];
    }
    // The number of slots held: one above the highest slot reached.
    int Held() const { return static_cast<int>(frames_.size()); }

private:
    std::vector<GosubFrame> frames_;
};

struct LineState {
    std::int32_t hLineTapi = 0, hCall = 0, hCallLastIgnoredOffer = 0, hCallIdleHandled = 0;
    std::int16_t iHvsIdx = 0, iHvmIdx = 0, iRingCount = 0, iIvrDev = 0;
    std::int32_t lPlayId = 0, lRecIdRunning = 0;
    std::string strSayNbrValue, strDropCauseValue;
    std::int16_t iState = 0, iReplayCount = 0;
    std::int32_t lPlayWdogId = 0;
    std::string sXferDialResult_SuccOrFail;
    std::int32_t lXferAnnDeadlineTick = 0, lXferWaitSecs = 0;
    std::string strCallerIdNbr, strCallerIdName, strCallerIdDnis;
    std::string strCallerIdNbr_LastCidMessage, strCallerIdName_LastCidMessage, strCallerIdDnis_LastCidMessage;
    std::int16_t iCallerIdReceived = 0, iCallerIdReceived_LastCidMessage = 0;
    std::string strCallStartTime, strTypeAheadDtmf, strWorkingModeTAPI, strWorkingModeScript, strAnswerPendingSince;
    std::int16_t iAmWaitForEndOfMsg = 0, LogEntryWritten = 0;
    std::string strVmBoxId, strVmModuleState, strVmMsgText, strXferDestNumber;
    std::int16_t iConferenceOtherLegLid = 0, iTsRouted = 0;
    std::string strXferCallProgress, strXferOutcome;
    std::array<std::string, 3> strXferPathsToTake;
    std::int16_t iXferModule_PathsToTake_Max = 0;
    std::string sRvList, sRvCsv, sRvXml, sRvListLookup;
    std::unique_ptr<std::map<std::string, std::string>> dictRVsNotSaved;
    std::string sRvList_AtCallStart, sRvCsv_AtCallStart, sRvXml_AtCallStart;
    std::string strEnteredNumber, strVmForwardBoxId, strVmForwardText;
    std::int32_t lRecStartTime = 0;
    std::int16_t iSilenceDetectLen = 0, iSilenceDetectLvl = 0;
    std::string strLineDropBy;
    std::int32_t lLineDropRequestId = 0, lRunWaitCheckCount = 0, lProcessHandle = 0;
    double dShellId = 0;
    std::string sLastVbsScriptRan, sLastShellCommandRan_NotVbs, sCallProgressOption;
    std::int16_t iDialoutOkOnThisLine = 0, iDialoutReadyToDialout = 0;
    std::int32_t lDialoutQueueId = 0;
    std::int64_t lDialoutActivateTime = 0; // YYYYMMDDHHMM, ordered like the times it holds
    std::string strDialoutPhoneNumber, strDialoutCallerId;
    std::int16_t iDialoutRetriesLeft = 0, iDialoutRetryDelay = 0;
    std::string strDialoutAnnounceMessage, strDialoutScript, strDialoutOnAnswerMachine, strDialoutRvList,
        strDialoutLineSelection, strDialoutOnNotConnected, strDialoutEscalationCalls, strDialoutOptions;
    // The queue the line's outbound row came from ("ADO": the outside queue),
    // and 1 once the attempt's final result was recorded (one per attempt).
    std::string strDialoutQueueSource;
    std::int16_t iDialoutFinalRecorded = 0;
    std::string strXferAnnMsgTrigger;
    std::int16_t iXferIgnoreDtmf = 0;
    std::int32_t hCallSaved = 0, hConsultCall = 0, hConfCall = 0, lConsultCallState = 0;
    std::string sScriptToRunOnHangup, strBeforeAnswerScript, strBeforeAnswerModule, strDirSysVoice, strRunWaitResult,
        strInbandDigits;
    std::int16_t iHangupCalledForThisLine = 0;
    std::string strLastTrigger, strDtmfDigits, strEventList, strPreviousModule, strPreviousModuleType;
    std::int16_t iGosubDepth = 0;
    GosubFrames GosubStack;
    double dCallStartTime = 0, dCallEndTime = 0;
    std::int16_t iSayNbrVbsRunning = 0;
    std::string strLastEventFired;
    std::int16_t iVmScripted = 0;
    std::int32_t lVbsFileSeq = 0, lTtsFileSeq = 0;
    std::string strTtsWavFile;
    std::int16_t iTtsHvmIdx = 0, iTtsSlot = 0;
    std::int16_t iRunWait_ExeHasFinished = 0, iRunWait_ExeResult_NextHvm = 0, iRunWait_WavPlaying = 0,
                 iRunWait_WavPlayHasNowFinished = 0, iRunWait_HvmIdx = 0;
    std::int16_t iRecEndCausePending = 0;
    // Record module: when recording was asked for (seconds since midnight),
    // and the path chosen when the end of the recording was decided, taken
    // once the control reports the recording finished (module -1: none).
    float RecStartTime = 0;
    std::int16_t iRecNextHvmIdx = -1;
    std::string sRecNextScript, sRecNextModule;
    std::string strPendingPathWord, strPendingPathDest;
    std::int16_t iWaitPlayEndThenPath = 0, iPendingPathSet = 0, iImmediateModulesInRow = 0;
    std::array<float, 21> sngRingInterval{};
    float sngRingTimeFirst = 0, sngRingTimeLast = 0;
    std::string strDistinctRingRv;
    std::array<std::string, 26> strPlayActionKeys; // 1..25
    std::int16_t iPlayActionKeysEnabled = 0;
    std::int32_t lCallState = 0;
    std::int16_t iHvsIdx_AfterHangupRun = 0, iHvmIdx_AfterHangupRun = 0, iAfterHangupRunStarted = 0;
    // Keys pressed while the line waits for a call, and whether any came.
    std::string strIdleDigits;
    std::int16_t iIdleDigitsReceived = 0;
    // The timing value of the module waits, reset when a call's first script starts.
    double dRunWaitTiming = 0;
    // The pending reply trigger of the telephony-interface branch (-1, -1 for none).
    std::int32_t lTapiCbTrigRequestId = -1, lTapiCbTrigEventCode = -1;
    // Play: 1 once a play list (or its conversion) was started.
    std::int16_t iWavPlayStarted = 0;
};

struct DistinctRingCadence {
    std::int32_t On = 0, OnDev = 0, Off = 0, OffDev = 0, Period = 0, Tolerance = 0;
};

struct DistinctRingDef {
    std::string Name, Id;
    std::array<DistinctRingCadence, 21> Cadences{}; // 1..20
};

struct IvrDevState {
    std::string strDisplayName, strNameAndNetworkIf, strDlgcDevName_VoiceResource, strDlgcDevName_NetworkResource,
        strProtocol, strConfigLineFile, strProtocolConfigured, strInitialRvList;
    std::int16_t iDevLineId = 0;
    std::string strScriptFile, strScriptLoaded;
    std::int16_t iDevHvsIdx = 0;
    std::string strProviderName, strProviderKind;
    std::int16_t iRingsBeforeAnswer = 0, iRingsThisCall = 0, iPopupCallerId = 0;
    std::array<DistinctRingDef, 21> DistinctRings{}; // 1..20
    std::string strCallerIdToSend, sStateDisplayed;
    std::int32_t lTapiAddressId = 0, lTapiLineHandle = 0;
};

struct ChannelConfig {
    std::string Name, NetworkIf, Protocol, ConfigLine, RingsBeforeAnswer, CallerIdToSend, Script, AllowDialOut, RV;
    std::int16_t PopupCallerId = 0;
};

// The per-line event timers (in ticks of the 96 ms line timer) and the main
// window's periodic timers.
struct LineTimerEntry {
    std::int32_t ticks = 0; // tenths of a second still to run; 0 or less: none
    std::int16_t eventCode = 0; // the event to raise; 0 after it fired, -1 after a clear
};

// The intervals the main window's periodic timers run at, and whether they
// are on; the window's timers read them.
struct PeriodicTimerSettings {
    int interval = 0; // ms
    bool enabled = false;
};

struct TimerLibState {
    std::array<LineTimerEntry, kMaxLineId + 1> LineTimer{};
    PeriodicTimerSettings timerClkBoy, timerStartDueDials, timer200ms, timerVoicemailForwards, timerCheckHvSendEmailQue;
};

} // namespace engine
