#pragma once
// The contract between the engine and the telephony control: DzkTel, the
// control's 37 methods, and DzkTelEvents, the host's listener of the
// control's 25 events, each in the order in which a host binds them.
//
// Rules for every method and event:
// - Thread: the host calls every method on the thread that created the
//   control (the host's thread), and the control raises every event on that
//   same thread while the host's event loop runs; an event handler may call
//   methods of the control. The control's own threads never call the host.
// - Text: every string passes through unchanged as 8-bit bytes, in both
//   directions.
// - Failure: no method throws. A method that returns a string returns ""
//   for success (unless its line names another value, such as a line id or
//   a name) and an error text for failure; a method that returns a number
//   returns 0, a count or a handle for success and a negative number for
//   failure. A line id that names no line gives the method's failure value
//   and changes nothing.
// - Line ids: a line is named by the number that LineOpenDialogic returns
//   as decimal text; any of the line's device handles names it too. The
//   parameters sLineId, lLineId, hLine, hLineDev and lDevh are such ids.
// - Order: LogLevels may come first and at any time; InitHardware once,
//   before any method that names a line; per line LineOpenDialogic, then
//   SetParam with ConfigLine_Filename, then its call, play, record and
//   routing methods; LineCloseDialogic per line and Shutdown once at the
//   end.
#include <cstdint>
#include <string>

namespace zktel {

// The listener through which the control raises its events, all on the
// host's thread. The control of this system raises LineEvCallState,
// LineEvMonitorDigits, LevCallerId, LevRing, PlayEnd, SilenceDetected,
// DialogicEvent, ConvertWavVoxFinished and RecEnd; the others are part of
// the interface but have no occasion to be raised.
class DzkTelEvents {
public:
    virtual ~DzkTelEvents() = default;

    // 1. A line event with no event of its own (never raised). Raised with
    // six values: the line id, its device handle, the message code and three
    // values (hDevice second, as in every line event).
    virtual void LineCallback(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lMsg, std::int32_t lParam1,
                              std::int32_t lParam2, std::int32_t lParam3) = 0;
    // 2. Never raised.
    virtual void LineEvAddressState(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                    std::int32_t lParam2) = 0;
    // 3. Never raised.
    virtual void LineEvCallInfo(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) = 0;
    // 4. A call-state change: lParam1 0x2 offering, 0x100 connected, 0x4000
    // disconnected, 0x1 idle; lParam2 and lParam3 are 0; hDevice is the
    // line's device handle.
    virtual void LineEvCallState(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2,
                                 std::int32_t lParam3) = 0;
    // 5. Never raised.
    virtual void LineEvClose(std::int16_t sLineId, std::int32_t hDevice) = 0;
    // 6. Never raised.
    virtual void LineEvCreate(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) = 0;
    // 7. Never raised.
    virtual void LineEvDevSpecific(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                   std::int32_t lParam2, std::int32_t lParam3) = 0;
    // 8. Never raised.
    virtual void LineEvDevSpecificFeature(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                          std::int32_t lParam2, std::int32_t lParam3) = 0;
    // 9. Never raised.
    virtual void LineEvGatherDigits(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) = 0;
    // 10. Never raised.
    virtual void LineEvGenerate(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) = 0;
    // 11. Never raised (rings come as LevRing).
    virtual void LineEvLineDevState(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                    std::int32_t lParam2, std::int32_t lParam3) = 0;
    // 12. A DTMF digit: lParam1 and lParam2 both hold its character code.
    virtual void LineEvMonitorDigits(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                                     std::int32_t lParam2) = 0;
    // 13. Never raised.
    virtual void LineEvMonitorMedia(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) = 0;
    // 14. Never raised.
    virtual void LineEvMonitorTone(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1) = 0;
    // 15. Never raised.
    virtual void LineEvReply(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1,
                             std::int32_t lParam2) = 0;
    // 16. Never raised.
    virtual void LineEvRequest(std::int16_t sLineId, std::int32_t hDevice, std::int32_t lParam1, std::int32_t lParam2,
                               std::int32_t lParam3) = 0;
    // 17. The caller's number, name and dialled number of the line's incoming
    // call are known; hCall is always 0.
    virtual void LevCallerId(std::int16_t sLineId, std::int32_t hCall, const std::string& strCidNumber,
                             const std::string& strCidName, const std::string& strDnis) = 0;
    // 18. A ring: hCall carries the line's device handle, sRingCount the
    // rings of this call so far (1 for the first).
    virtual void LevRing(std::int16_t sLineId, std::int32_t hCall, std::int16_t sRingCount) = 0;
    // 19. The play started with lPlayId has ended.
    virtual void PlayEnd(std::int16_t sLineId, std::int32_t lPlayId) = 0;
    // 20. Never raised.
    virtual void PlayWdogSet(std::int16_t sLineId, std::int32_t lPlayId, std::int32_t lTimeMs) = 0;
    // 21. Never raised.
    virtual void PlayWdogClear(std::int16_t sLineId, std::int32_t lPlayId) = 0;
    // 22. Silence was detected; hCall and lParam1 are 0.
    virtual void SilenceDetected(std::int16_t sLineId, std::int32_t hCall, std::int32_t lParam1) = 0;
    // 23. Any other board event of the line: lEvent is the board library's
    // event code and strEvent its name (1000 "TDX_UNKNOWN" for one the
    // control does not know); the other six carry its details.
    virtual void DialogicEvent(std::int32_t hLine, std::int32_t lEvent, const std::string& strEvent,
                               std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                               const std::string& strParam1, const std::string& strParam2,
                               const std::string& strParam3) = 0;
    // 24. A conversion queued by ConvertWav2Vox has ended: the task's line,
    // id, output files and the four values given when it was queued.
    virtual void ConvertWavVoxFinished(std::int32_t hLine, std::int32_t lTaskID, const std::string& strFilesOut,
                                       std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                       const std::string& strParam2) = 0;
    // 25. A recording has ended: its file and id; lParam1 and lParam2 are 0
    // and strParam2 is "".
    virtual void RecEnd(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId, std::int32_t lParam1,
                        std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2) = 0;
};

// The control. Destroyed on the host's thread, after Shutdown.
class DzkTel {
public:
    virtual ~DzkTel() = default;

    // Connects the host's listener (nullptr disconnects it); events are
    // raised only while one is connected. Not one of the 37 methods: it is
    // how a host attaches to the control's events.
    virtual void SetListener(DzkTelEvents* listener) = 0;

    // 1. The number of lines the control counts as opened.
    virtual std::int32_t GetLineCount() = 0;
    // 2. Stops the timer, closes every line's devices, stops the boards and
    // the control's threads; 0, or -1 when the boards cannot be stopped.
    virtual std::int32_t Shutdown() = 0;
    // 3. Does nothing; always -10.
    virtual std::int32_t LineOpen(std::int16_t sLineId) = 0;
    // 4. The line's display name; "Error getting device name" for an unknown line.
    virtual std::string GetLineName(std::int16_t sLineId) = 0;
    // 5. Changes nothing; always -1.
    virtual std::int32_t VolOutSet(std::int16_t sLineId, std::int32_t lVol) = 0;
    // 6. Always -1.
    virtual std::int32_t VolOutGet(std::int16_t sLineId) = 0;
    // 7. Closes the line's voice device; 0, or -1 for an unknown line.
    virtual std::int32_t LineClose(std::int16_t sLineId) = 0;
    // 8. The line's call-control line-device handle; -1 for an unknown line.
    virtual std::int32_t GetLineHandle(std::int16_t sLineId) = 0;
    // 9. Does nothing; always 0.
    virtual std::int32_t VolInGet(std::int16_t sLineId) = 0;
    // 10. Does nothing; always 0.
    virtual std::int32_t VolInSet(std::int16_t sLineId, std::int32_t lVol) = 0;
    // 11. Hangs the line up (strParam1 may name the cause in a "<cause>"
    // tag); 0, or -1 for an unknown line.
    virtual std::int32_t LineDrop(std::int32_t sLineId, std::int32_t lParam1, std::int32_t lParam2,
                                  const std::string& strParam1, const std::string& strParam2) = 0;
    // 12. Sets the line count to lNbrLines; always 0.
    virtual std::int32_t InitialiseStructOnly(std::int32_t lNbrLines) = 0;
    // 13. Closes and frees every line record; always 0.
    virtual std::int32_t ShutdownStructOnly() = 0;
    // 14. Stops the line's recording and cuts the end of the saved file by
    // lTruncTime milliseconds or lTruncBytes bytes; negative on failure.
    virtual std::int32_t RecStopTruncate(std::int16_t sLineId, const std::string& strSaveFname, std::int32_t lTruncTime,
                                         std::int32_t lTruncBytes) = 0;
    // 15. Always "DialogicGC".
    virtual std::string GetProviderInfo(std::int16_t sLineId) = 0;
    // 16. Stores the line's silence detection (length in 100 ms units, level)
    // for later recordings; negative on failure.
    virtual std::int32_t SilenceDetectSet(std::int16_t sLineId, std::int16_t sTimeLen, std::int16_t sVolumeLevel) = 0;
    // 17. Connects two board devices over the bus, half or full duplex; "" or
    // an error text.
    virtual std::string TsRoute(const std::string& sDev1Name, const std::string& sDev1Type,
                                const std::string& sDev2Name, const std::string& sDev2Type,
                                const std::string& sConnectionType) = 0;
    // 18. Disconnects two devices on the bus; "" or an error text.
    virtual std::string TsReset(const std::string& sDev1Name, const std::string& sDev1Type,
                                const std::string& sDev2Name, const std::string& sDev2Type,
                                const std::string& sDisconnectionType) = 0;
    // 19. Opens a line on its voice device (dxxxB1C1) and, for a digital
    // line, its network device (dtiB1T1) with the protocol; the new line id
    // as decimal text, or an error text. The options "route" and
    // "signaling" (with empty device names) finish the opening of all lines.
    virtual std::string LineOpenDialogic(const std::string& strDxxx, const std::string& strDti,
                                         const std::string& strProtocol, const std::string& strOptions,
                                         std::int32_t lOptions) = 0;
    // 20. Stores the line's rings before answer; "" or "Could not find Line Struct".
    virtual std::string RingsBeforeAnswer(std::int32_t lLineId, std::int32_t lRings, std::int32_t lParam1,
                                          const std::string& strParam2) = 0;
    // 21. Always "DialogicGC".
    virtual std::string ApiMode(std::int32_t lParam1, const std::string& strParam1) = 0;
    // 22. Answers the offered call; "" or an error text.
    virtual std::string LineAnswer(std::int32_t lLineId, std::int32_t lParam2, const std::string& strParam1) = 0;
    // 23. Stops the line's play; "" or an error text.
    virtual std::string PlayStop(std::int32_t hLine, std::int32_t lPlayId, std::int32_t lParam1, std::int32_t lParam2,
                                 const std::string& strParam1, const std::string& strParam2) = 0;
    // 24. Queues a conversion of sound files; ConvertWavVoxFinished reports
    // its end. "" or an error text.
    virtual std::string ConvertWav2Vox(std::int32_t hLine, std::int32_t lTaskID, const std::string& strWavFilesIn,
                                       const std::string& strConvertOptions, std::int32_t lParam1, std::int32_t lParam2,
                                       const std::string& strParam1, const std::string& strParam2) = 0;
    // 25. Plays one or more .wav or .vox files (queued while the line is
    // busy), with in-play control keys when lEnabled is not 0 (the first
    // character of each key string is the key; an empty string sets none);
    // PlayEnd reports the end. "" or an error text.
    virtual std::string PlayStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lPlayId,
                                  std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                  const std::string& strParam2, std::int32_t lEnabled, const std::string& chVolUp,
                                  const std::string& chVolDown, const std::string& chSpeedUp,
                                  const std::string& chSpeedDown, const std::string& chSkipForward,
                                  const std::string& chSkipBack, const std::string& chSkipStart,
                                  const std::string& chSkipEnd, const std::string& chPlayPause,
                                  const std::string& chPlayResume) = 0;
    // 26. Records the line to a file; RecEnd reports the end. "" or an error text.
    virtual std::string RecStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lRecId,
                                 std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                 const std::string& strParam2) = 0;
    // 27. Stops the line's recording (also a two-line recording); "" or an error text.
    virtual std::string RecStop(std::int32_t hLine, std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                                const std::string& strParam1, const std::string& strParam2) = 0;
    // 28. Places an outgoing call (caller id to send in strParam1); "" or an
    // error text, "Inbound call arriving on this line. Outgoing call
    // canceled." when a call arrives first. The outcome comes as events.
    virtual std::string LineMakeCall(std::int32_t hLineDev, std::int32_t hCall, const std::string& strNumberToCall,
                                     const std::string& strCallProgressOptions, std::int32_t lTimeout,
                                     std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                     const std::string& strParam2) = 0;
    // 29. Dials digits, with call-progress analysis chosen by the option
    // words; "" or an error text.
    virtual std::string Dial(std::int32_t hLineDev, std::int32_t hTask, const std::string& strDigitsToDial,
                             const std::string& strCallProgressOptions, std::int32_t lParam1, std::int32_t lParam2,
                             const std::string& strParam1, const std::string& strParam2) = 0;
    // 30. Sets the control's trace level, log folder and log-file suffix; always "".
    virtual std::string LogLevels(std::int32_t lLogLevel, const std::string& sLogPath,
                                  const std::string& sLogFnameSuffix, std::int32_t lParam1,
                                  const std::string& sParam1) = 0;
    // 31. Closes a line's devices and puts its hook back as it was when the
    // line was opened; "" or an error text.
    virtual std::string LineCloseDialogic(std::int32_t lDevh, const std::string& strDxxx, const std::string& strDti,
                                          const std::string& strOptions, std::int32_t lOptions) = 0;
    // 32. Sets a named parameter (HvIniFilename, AliveTest_WavToVox_Filename,
    // AliveTest_WavToVox_Interval, ConfigLine_Filename; hLine -1 addresses
    // the control as a whole); "" when handled, "ParamNotFound" for another
    // name (compared without regard to case).
    virtual std::string SetParam(std::int32_t hLine, const std::string& sParamName, const std::string& sParamValue,
                                 std::int32_t lParamValue) = 0;
    // 33. Starts the boards from the board configuration file sParam1 with
    // the hardware test options sParam2; "" or an error text.
    virtual std::string InitHardware(std::int32_t lParam1, std::int32_t lParam2, std::int32_t lParam3,
                                     const std::string& sParam1, const std::string& sParam2,
                                     const std::string& sParam3) = 0;
    // 34. Sets or switches off the line's in-play control keys (in the order
    // of PlayStart); "" or "ERROR hli not found in PlaySetControlKeys".
    virtual std::string PlaySetControlKeys(std::int32_t hLine, std::int32_t lEnabled, const std::string& chVolUp,
                                           const std::string& chVolDown, const std::string& chSpeedUp,
                                           const std::string& chSpeedDown, const std::string& chSkipForward,
                                           const std::string& chSkipBack, const std::string& chSkipStart,
                                           const std::string& chSkipEnd, const std::string& chPlayPause,
                                           const std::string& chPlayResume) = 0;
    // 35. The PBX handset display text of the line, or "NotSupported".
    virtual std::string PbxHandsetDisplayGet(std::int32_t hLine, std::int32_t lParam1, std::int32_t lParam2,
                                             const std::string& sParam1, const std::string& sParam2) = 0;
    // 36. Records the mix of two lines through a third voice device; RecEnd
    // reports the end. "" or an error text.
    virtual std::string RecTwoLinesStart(std::int32_t hLineRec, std::int32_t hLineSrc1, std::int32_t hLineSrc2,
                                         const std::string& strDeviceRec, const std::string& strDeviceSrc1,
                                         const std::string& strDeviceSrc2, const std::string& strSoundFile,
                                         std::int32_t lRecId, std::int32_t lParam1, std::int32_t lParam2,
                                         std::int32_t lParam3, const std::string& strParam1,
                                         const std::string& strParam2, const std::string& strParam3) = 0;
    // 37. Blind-transfers the call through the call-control library; "" or
    // an error text.
    virtual std::string DlgcApiGcBlindTransfer(std::int32_t hLineDev, std::int32_t lCrn, const std::string& sDestNumber,
                                               const std::string& sOptionsXml, std::int32_t lTimeout) = 0;
};

// The one symbol libzkTel.so exports. A host that loads the library looks
// it up by this name and calls it with the interface version it was built
// with; the answer is a new control that the host owns and destroys, or
// nullptr when the library has no control to give (another interface
// version, or no control in this build).
inline constexpr std::int32_t kInterfaceVersion = 1;
inline constexpr const char* kFactorySymbol = "zkTelCreate";

} // namespace zktel

extern "C" zktel::DzkTel* zkTelCreate(std::int32_t interfaceVersion);
