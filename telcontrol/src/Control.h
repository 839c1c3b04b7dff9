// The telephony control: the 37 methods of DzkTel on the voice-board
// library, its threads (board events, log saver, 10 ms timer) and the
// delivery of every event to the host's thread through the hidden window.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <zktel/DzkTel.h>

#include "ConvertWorker.h"
#include "PlayCache.h"
#include "EventRing.h"
#include "EventWindow.h"
#include "LineRecords.h"
#include "PeriodicTimer.h"
#include "TraceLog.h"

namespace zktel {

// Line-event codes of the ring (LINE_* message numbers).
enum LineEventCode : std::int32_t {
    LINE_ADDRESSSTATE = 0,
    LINE_CALLINFO = 1,
    LINE_CALLSTATE = 2,
    LINE_CLOSE = 3,
    LINE_DEVSPECIFIC = 4,
    LINE_DEVSPECIFICFEATURE = 5,
    LINE_GATHERDIGITS = 6,
    LINE_GENERATE = 7,
    LINE_LINEDEVSTATE = 8,
    LINE_MONITORDIGITS = 9,
    LINE_MONITORMEDIA = 10,
    LINE_MONITORTONE = 11,
    LINE_REPLY = 12,
    LINE_REQUEST = 13,
    LINE_CREATE = 19,
};

inline constexpr std::int32_t kTdxUnknown = 1000;
inline constexpr const char* kVersion = "2.4.6";

class Control : public DzkTel {
public:
    Control();
    ~Control() override;

    // ---- DzkTel
    void SetListener(DzkTelEvents* listener) override;
    std::int32_t GetLineCount() override;
    std::int32_t Shutdown() override;
    std::int32_t LineOpen(std::int16_t sLineId) override;
    std::string GetLineName(std::int16_t sLineId) override;
    std::int32_t VolOutSet(std::int16_t sLineId, std::int32_t lVol) override;
    std::int32_t VolOutGet(std::int16_t sLineId) override;
    std::int32_t LineClose(std::int16_t sLineId) override;
    std::int32_t GetLineHandle(std::int16_t sLineId) override;
    std::int32_t VolInGet(std::int16_t sLineId) override;
    std::int32_t VolInSet(std::int16_t sLineId, std::int32_t lVol) override;
    std::int32_t LineDrop(std::int32_t sLineId, std::int32_t lParam1, std::int32_t lParam2,
                          const std::string& strParam1, const std::string& strParam2) override;
    std::int32_t InitialiseStructOnly(std::int32_t lNbrLines) override;
    std::int32_t ShutdownStructOnly() override;
    std::int32_t RecStopTruncate(std::int16_t sLineId, const std::string& strSaveFname, std::int32_t lTruncTime,
                                 std::int32_t lTruncBytes) override;
    std::string GetProviderInfo(std::int16_t sLineId) override;
    std::int32_t SilenceDetectSet(std::int16_t sLineId, std::int16_t sTimeLen, std::int16_t sVolumeLevel) override;
    std::string TsRoute(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                        const std::string& sDev2Type, const std::string& sConnectionType) override;
    std::string TsReset(const std::string& sDev1Name, const std::string& sDev1Type, const std::string& sDev2Name,
                        const std::string& sDev2Type, const std::string& sDisconnectionType) override;
    std::string LineOpenDialogic(const std::string& strDxxx, const std::string& strDti, const std::string& strProtocol,
                                 const std::string& strOptions, std::int32_t lOptions) override;
    std::string RingsBeforeAnswer(std::int32_t lLineId, std::int32_t lRings, std::int32_t lParam1,
                                  const std::string& strParam2) override;
    std::string ApiMode(std::int32_t lParam1, const std::string& strParam1) override;
    std::string LineAnswer(std::int32_t lLineId, std::int32_t lParam2, const std::string& strParam1) override;
    std::string PlayStop(std::int32_t hLine, std::int32_t lPlayId, std::int32_t lParam1, std::int32_t lParam2,
                         const std::string& strParam1, const std::string& strParam2) override;
    std::string ConvertWav2Vox(std::int32_t hLine, std::int32_t lTaskID, const std::string& strWavFilesIn,
                               const std::string& strConvertOptions, std::int32_t lParam1, std::int32_t lParam2,
                               const std::string& strParam1, const std::string& strParam2) override;
    std::string PlayStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lPlayId,
                          std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                          const std::string& strParam2, std::int32_t lEnabled, const std::string& chVolUp,
                          const std::string& chVolDown, const std::string& chSpeedUp, const std::string& chSpeedDown,
                          const std::string& chSkipForward, const std::string& chSkipBack,
                          const std::string& chSkipStart, const std::string& chSkipEnd, const std::string& chPlayPause,
                          const std::string& chPlayResume) override;
    std::string RecStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId, std::int32_t lParam1,
                         std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2) override;
    std::string RecStop(std::int32_t hLine, std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                        const std::string& strParam1, const std::string& strParam2) override;
    std::string LineMakeCall(std::int32_t hLineDev, std::int32_t hCall, const std::string& strNumberToCall,
                             const std::string& strCallProgressOptions, std::int32_t lTimeout, std::int32_t lParam1,
                             std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2) override;
    std::string Dial(std::int32_t hLineDev, std::int32_t hTask, const std::string& strDigitsToDial,
                     const std::string& strCallProgressOptions, std::int32_t lParam1, std::int32_t lParam2,
                     const std::string& strParam1, const std::string& strParam2) override;
    std::string LogLevels(std::int32_t lLogLevel, const std::string& sLogPath, const std::string& sLogFnameSuffix,
                          std::int32_t lParam1, const std::string& sParam1) override;
    std::string LineCloseDialogic(std::int32_t lDevh, const std::string& strDxxx, const std::string& strDti,
                                  const std::string& strOptions, std::int32_t lOptions) override;
    std::string SetParam(std::int32_t hLine, const std::string& sParamName, const std::string& sParamValue,
                         std::int32_t lParamValue) override;
    std::string InitHardware(std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                             const std::string& sParam1, const std::string& sParam2,
                             const std::string& sParam3) override;
    std::string PlaySetControlKeys(std::int32_t hLine, std::int32_t lEnabled, const std::string& chVolUp,
                                   const std::string& chVolDown, const std::string& chSpeedUp,
                                   const std::string& chSpeedDown, const std::string& chSkipForward,
                                   const std::string& chSkipBack, const std::string& chSkipStart,
                                   const std::string& chSkipEnd, const std::string& chPlayPause,
                                   const std::string& chPlayResume) override;
    std::string PbxHandsetDisplayGet(std::int32_t hLine, std::int32_t lParam1, std::int32_t lParam2,
                                     const std::string& sParam1, const std::string& sParam2) override;
    std::string RecTwoLinesStart(std::int32_t hLineRec, std::int32_t hLineSrc1, std::int32_t hLineSrc2,
                                 const std::string& strDeviceRec, const std::string& strDeviceSrc1,
                                 const std::string& strDeviceSrc2, const std::string& strSoundFile, std::int32_t lRecId,
                                 std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                                 const std::string& strParam1, const std::string& strParam2,
                                 const std::string& strParam3) override;
    std::string DlgcApiGcBlindTransfer(std::int32_t hLineDev, std::int32_t lCrn, const std::string& sDestNumber,
                                       const std::string& sOptionsXml, std::int32_t lTimeout) override;

    // ---- inside the control (any thread unless said otherwise)
    // The one writer of the event ring: fills a slot and posts its number.
    void PostLineEventMessage(std::int16_t lineId, std::int32_t device, std::uint32_t message, std::int32_t code,
                              std::string_view name, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                              std::string_view s1, std::string_view s2, std::string_view s3);
    void PostWindow(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    // The hidden window's handler (host's thread).
    void OnWindowMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    // Board event thread: a tone on an analog channel, named when it is a
    // user tone (AnalogEvents.cpp).
    void OnTone(LineInfo& record, bool on, unsigned short toneId);
    // One tick of the 10 ms timer: the per-line counters and the alive test.
    bool OnTimer();

    // TDM bus routing (BusRouting.cpp), on any thread: a line's voice channel
    // and its network side put back on each other's slots. 0, or -1 with the
    // failure (also logged) in `result`; refused for a name of no open line.
    std::int32_t RouteResources(std::string& result, const std::string& deviceName);
    // A digital line's voice channel and time slot, both ways; failures are only logged.
    void AttachAndRouteLine(LineInfo& record);

    // ---- Global Call lines: the event dispatcher and its handlers, the call
    // state helpers and the Global Call trace and error lines
    // (EventDispatch.cpp, GcEvents.cpp, CallState.cpp, GcTrace.cpp,
    // AnswerDrop.cpp). Board event thread unless said otherwise.
    // One board event, the thread's current one when eventHandle is 0: -1
    // when no line record owns its device, else 0.
    std::int32_t CtEventProcess(unsigned long eventHandle, std::int32_t storeIndex);
    // 0 after a requested stop, 10 after an exception ended it, -1 while it runs or never ran.
    int EventThreadExitCode() const { return eventExitCode_.load(); }
    // A labelled Global Call trace line of one of the kinds 0 to 7; kinds 3
    // and 5 append the error or the event's result details. Any thread.
    void GcTraceLine(int kind, METAEVENT* event, const std::string& text);
    // The "err" line of the last Global Call error under `title` (also into
    // `out` when given); returns the Global Call error value. Any thread.
    std::int32_t LogGcError(int lineId, const std::string& title, std::string* out);
    // The result details of a Global Call event into the texts given; 0, or -1 (texts unchanged).
    std::int32_t LogGcResultInfo(int line, METAEVENT* event, std::string* name, std::string* text,
                                 std::string* ccMessage, std::string* additional);
    void LogGcErrorInfo(int line);
    void GcLogStatus(int line, const char* caption);
    // The state of the line's current call; 0, or -1 when it could not be read. Any thread.
    std::int32_t GcLogCallState(LineInfo& record);
    void GcLogError(int sourceLine, const char* unit);
    // A new incoming call: its CRN, the caller's data, acknowledged or accepted.
    void GCConfirmSeizure(LineInfo& record, METAEVENT& event);

    // ---- WAV/VOX conversion (ConvertWorker.cpp)
    WavVoxTaskStore& Tasks() { return tasks_; }
    // The worker thread: started by InitHardware; the stop waits for the
    // task in hand and joins the thread (before the line records go).
    void StartConvertWorker();
    void StopConvertWorker();
    bool ConvertWorkerRunning() const { return convertThread_.joinable(); }

    // Loaded plays, shared between the lines that play the same list (PlayCache.cpp).
    PlayCache& PlayLoads() { return playLoads_; }

    TraceLog& Log() { return log_; }
    EventRing& Ring() { return ring_; }
    LineInfoChain& Chain() { return chain_; }
    PeriodicTimer& Timer() { return timer_; }
    bool EventThreadRunning() const { return eventThread_.joinable(); }

    std::int32_t AliveTestCountdown() const { return aliveCountdown_.load(); }
    std::int32_t AliveTestInterval() const { return aliveInterval_.load(); }
    std::string AliveTestFile() const;
    std::string HvIniFilename() const;

private:
    void DoFireLineEvent(std::uint32_t index);
    void DoFireDialogic(std::uint32_t index);
    void OnFireTimerRingGoesAway(std::intptr_t chdev, std::intptr_t recordIndex);
    void OnFireCallerIdArrived(std::intptr_t chdev, std::intptr_t recordIndex);

    std::string AppInitDialogic(const std::string& boardConfigFile);
    std::int32_t AppCleanup();
    // Stops the channels that still play or record, then frees the records.
    void FreeRecords();
    void StartEventThread();
    void StopEventThread();
    void EventThreadLoop();
    std::string LogGcError(int line, const char* operation);
    // Line open and close (LineOpen.cpp).
    std::string OpenOneLine(const std::string& dxxx, const std::string& dti, const std::string& protocol);
    std::string OpenAnalog(LineInfo& record, const std::string& dxxx);
    std::string OpenDigital(LineInfo& record, const std::string& dxxx, const std::string& dti,
                            const std::string& protocol);
    std::string RoutePass();
    std::string SignalingPass(const std::string& protocol);
    // Hardware start-up of the voice boards, their board parameters from the
    // configuration file (HardwareStart.cpp, BoardConfig.cpp). "" or the failure.
    std::string TestVoiceBoards(const std::string& boardConfigFile);
    // Analog board events (AnalogEvents.cpp).
    void DispatchVoiceEvent(LineInfo& record, long dev, long type, const void* data, long length);
    void OnChannelStatus(LineInfo& record, long dev, unsigned short change, unsigned short datum);
    void OnRing(LineInfo& record, long dev);
    void ParseCallerId(LineInfo& record, long dev);
    void PostDialogic(LineInfo& record, std::int32_t code, const char* name, std::int32_t p1, std::string_view s1,
                      std::string_view s2 = "", std::string_view s3 = "");

    // Global Call lines (EventDispatch.cpp, GcEvents.cpp, AnswerDrop.cpp).
    void DispatchGcEvent(LineInfo& hli, METAEVENT& meta, long iDev);
    void DispatchDChannelEvent(LineInfo& hli, METAEVENT& meta, long iDev);
    void OnGcLineDeviceEvent(LineInfo& record, METAEVENT& meta, long iDev, long type);
    void OnGcCallEvent(LineInfo& record, METAEVENT& meta, long iDev, long type);
    void OnGcResetLineDev(LineInfo& record);
    void OnGcFatalError(LineInfo& record, METAEVENT& meta);
    void PostCallState(LineInfo& record, const char* name, std::int32_t state);
    // Voice to network for a call on the line; `when` names the moment.
    void RouteForCall(LineInfo& record, const char* when);
    std::string LineAnswerDigital(LineInfo& record, std::int32_t lineId);
    std::int32_t LineDropDigital(LineInfo& record, std::int32_t lineId, const std::string& options);
    std::atomic<int> eventExitCode_{-1};

    TraceLog log_;
    EventRing ring_;
    LineInfoChain chain_;
    std::unique_ptr<EventWindow> window_;
    PeriodicTimer timer_;
    DzkTelEvents* listener_ = nullptr;

    std::thread eventThread_;
    std::atomic<bool> stopEvents_{false};
    bool hardwareStarted_ = false;

    // WAV/VOX conversion (ConvertWorker.cpp).
    void WavVoxConverter(int startIndex);
    void DoFireConvertWavVoxFinished(std::intptr_t wParam, std::intptr_t lParam);
    void DoFireRecEnd(std::intptr_t wParam, std::intptr_t lParam);
    WavVoxTaskStore tasks_;
    PlayCache playLoads_;
    std::thread convertThread_;
    std::atomic<std::int32_t> lStopThreadFlag_WavVoxConvert{0};

    std::atomic<std::int32_t> aliveCountdown_{0};
    std::atomic<std::int32_t> aliveInterval_{0};
    mutable std::mutex settingsMutex_;
    std::string aliveTestFile_;
    std::string hvIniFilename_;
};

} // namespace zktel
