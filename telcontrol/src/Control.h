// The telephony control: the façade of DzkTel on the voice-board library.
// Its parts are owned objects, each with its own header and only the
// references it needs: the event pump (EventPump.h), the lines (Lines.h),
// the player (Player.h), the recorder (Recorder.h) and the dialler
// (Dialler.h). The control itself keeps its threads (board events, 10 ms
// timer, conversion worker), the board event dispatch with the call
// handling of analog and Global Call lines, the start-up and the settings.
//
// Failures: every method keeps the interface's returns ("" or an error
// text, 0 or a negative number); inside, a board call's failure is the
// board-call helper's error text (BoardCall.h), logged where it happens. A
// request whose text does not fit its field is refused, never cut.
//
// Threads: the host calls every method on its own thread and hears every
// event there; the board event thread, the timer, the conversion worker and
// the log saver never call the host, they post to the pump.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <zktel/DzkTel.h>

#include "ConvertWorker.h"
#include "Dialler.h"
#include "EventPump.h"
#include "Lines.h"
#include "PeriodicTimer.h"
#include "Player.h"
#include "Recorder.h"
#include "RecordingJournal.h"
#include "TraceLog.h"

namespace zktel {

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
    // The parts.
    EventPump& PumpPart() { return pump_; }
    Lines& LinesPart() { return lines_; }
    Player& PlayerPart() { return player_; }
    Recorder& RecorderPart() { return recorder_; }
    Dialler& DiallerPart() { return dialler_; }

    // Board event thread: a tone on an analog channel, named when it is a
    // user tone (AnalogEvents.cpp).
    void OnTone(LineInfo& record, bool on, unsigned short toneId);
    // One tick of the 10 ms timer: the per-line counters and the alive test.
    // The timer counts the boards' time: on a switch on manual time its ticks
    // come as the switch's time moves, on the thread that moves it.
    bool OnTimer();

    // ---- Global Call lines: the event dispatcher and its handlers and the
    // call state helpers (EventDispatch.cpp, GcEvents.cpp, CallState.cpp,
    // AnswerDrop.cpp). Board event thread unless said otherwise.
    // One board event, the thread's current one when eventHandle is 0: -1
    // when no line record owns its device, else 0.
    std::int32_t CtEventProcess(unsigned long eventHandle, std::int32_t storeIndex);
    // 0 after a requested stop, 10 after an exception ended it, -1 while it runs or never ran.
    int EventThreadExitCode() const { return eventExitCode_.load(); }
    // The state of the line's current call; 0, or -1 when it could not be read. Any thread.
    std::int32_t GcLogCallState(LineInfo& record);
    // A new incoming call: its CRN, the caller's data, acknowledged or accepted.
    void GCConfirmSeizure(LineInfo& record, METAEVENT& event);

    // ---- WAV/VOX conversion (ConvertWorker.cpp)
    WavVoxTaskStore& Tasks() { return tasks_; }
    // The raw recordings in progress (RecordingJournal.h): swept by InitHardware.
    RecordingJournal& Journal() { return journal_; }
    // The worker thread: started by InitHardware; the stop waits for the
    // task in hand and joins the thread (before the line records go).
    void StartConvertWorker();
    void StopConvertWorker();
    bool ConvertWorkerRunning() const { return convertThread_.joinable(); }

    TraceLog& Log() { return log_; }
    LineInfoChain& Chain() { return chain_; }
    PeriodicTimer& Timer() { return timer_; }
    bool EventThreadRunning() const { return eventThread_.joinable(); }
    // The event thread runs in the real-time scheduling class.
    bool EventThreadRealTime();

    std::int32_t AliveTestCountdown() const { return aliveCountdown_.load(); }
    std::int32_t AliveTestInterval() const { return aliveInterval_.load(); }
    std::string AliveTestFile() const;
    std::string HvIniFilename() const;

private:
    // The window messages the pump leaves to the control: a recording's and a conversion's end.
    void OnOtherMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

    std::string AppInitDialogic(const std::string& boardConfigFile);
    std::int32_t AppCleanup();
    // Stops the channels that still play or record, then frees the records.
    void FreeRecords();
    void CloseSignalingChannel(LineInfo& record);
    void StartEventThread();
    void StopEventThread();
    void EventThreadLoop();
    // [zkTel] RealTimePriority of HV.INI in the program folder: 0 keeps the
    // event thread out of the real-time class even where the process may have it.
    static bool EventThreadRealTimeWanted();
    // Hardware start-up of the voice boards, their board parameters from the
    // configuration file (HardwareStart.cpp, BoardConfig.cpp). "" or the failure.
    std::string TestVoiceBoards(const std::string& boardConfigFile);
    // Analog board events (AnalogEvents.cpp).
    void DispatchVoiceEvent(LineInfo& record, long dev, long type, const void* data, long length);
    void OnChannelStatus(LineInfo& record, long dev, unsigned short change, unsigned short datum);
    void OnRing(LineInfo& record, long dev);
    void ParseCallerId(LineInfo& record, long dev);
    void ReadFrame(LineInfo& record, int chdev, int frameType, CallerIdFields& fields);
    void ReadPbxOnRing(LineInfo& record);
    void PostDialogic(LineInfo& record, std::int32_t code, const char* name, std::int32_t p1, std::string_view s1,
                      std::string_view s2 = "", std::string_view s3 = "");

    // Global Call lines (EventDispatch.cpp, GcEvents.cpp, AnswerDrop.cpp).
    void DispatchGcEvent(LineInfo& hli, METAEVENT& meta, long iDev);
    void DispatchDChannelEvent(LineInfo& hli, METAEVENT& meta, long iDev);
    void OnGcLineDeviceEvent(LineInfo& record, METAEVENT& meta, long iDev, long type);
    void OnGcUnblocked(LineInfo& record, int dev);
    void OnGcOpenEx(LineInfo& record, int dev);
    void OnGcAlarm(LineInfo& record, METAEVENT& meta, int dev);
    void OnGcCallEvent(LineInfo& record, METAEVENT& meta, long iDev, long type);
    void OnGcAnswered(LineInfo& record, int dev);
    void OnGcConnected(LineInfo& record, METAEVENT& meta, int dev);
    void OnGcDisconnected(LineInfo& record, METAEVENT& meta, int dev);
    void OnGcCallStatus(LineInfo& record, METAEVENT& meta, int dev);
    void OnGcResetLineDev(LineInfo& record);
    void OnGcFatalError(LineInfo& record, METAEVENT& meta);
    void PostCallState(LineInfo& record, const char* name, std::int32_t state);
    // Voice to network for a call on the line; `when` names the moment.
    void RouteForCall(LineInfo& record, const char* when);
    std::string LineAnswerDigital(LineInfo& record, std::int32_t lineId);
    std::int32_t LineDropDigital(LineInfo& record, std::int32_t lineId, const std::string& options);

    // WAV/VOX conversion (ConvertWorker.cpp).
    void WavVoxConverter(int startIndex);
    void DoFireConvertWavVoxFinished(std::intptr_t wParam, std::intptr_t lParam);
    void DoFireRecEnd(std::intptr_t wParam, std::intptr_t lParam);

    // The parts, in the order they are made: each gets references to the
    // ones it calls (a reference to one made later is only kept, not used,
    // while the control is being made).
    TraceLog log_;
    Lines lines_{log_};
    LineInfoChain& chain_ = lines_.Chain();
    EventPump pump_{log_, chain_};
    WavVoxTaskStore tasks_;
    Player player_{log_, chain_, pump_, recorder_, dialler_};
    RecordingJournal journal_;
    Recorder recorder_{log_, chain_, pump_, tasks_, player_, journal_};
    Dialler dialler_{log_, chain_, pump_, lines_, player_};
    PeriodicTimer timer_;

    std::atomic<int> eventExitCode_{-1};
    std::thread eventThread_;
    std::atomic<bool> stopEvents_{false};
    std::atomic<bool> eventThreadStarted_{false}; // it has set its scheduling class
    bool hardwareStarted_ = false;

    std::thread convertThread_;
    std::atomic<std::int32_t> lStopThreadFlag_WavVoxConvert{0};

    std::atomic<std::int32_t> aliveCountdown_{0};
    std::atomic<std::int32_t> aliveInterval_{0};
    mutable std::mutex settingsMutex_;
    std::string aliveTestFile_;
    std::string hvIniFilename_;
};

} // namespace zktel
