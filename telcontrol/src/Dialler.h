// The dialler: placing calls (LineMakeCall on analog and digital lines, the
// ISDN set-up blocks), Dial with or without call-progress analysis, the
// call-progress tones of a line, the blind transfer and the PBX handset
// display; and the completions of the voice channel other than play and
// record (dial, call progress, hook, wink, error and the events only
// reported).
//
// Threads: the methods run on the host's thread, the completions and the
// kept dial on the board event thread. Texts of the line record are read and
// written under its mutex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zktel {

class EventSink;
class LineInfoChain;
class Lines;
class Player;
class TraceLog;
struct LineInfo;

// Every "!" of the text (a hook flash) becomes "&".
void DialStringBangToAmpersand(std::string& text);

class Dialler {
public:
    Dialler(TraceLog& log, LineInfoChain& chain, EventSink& events, Lines& lines, Player& player)
        : log_(log), chain_(chain), events_(events), lines_(lines), player_(player) {}

    std::string LineMakeCall(std::int32_t hLineDev, std::int32_t hCall, const std::string& strNumberToCall,
                             const std::string& strCallProgressOptions, std::int32_t lTimeout, std::int32_t lParam1,
                             std::int32_t lParam2, const std::string& strParam1, const std::string& strParam2);
    std::string Dial(std::int32_t hLineDev, std::int32_t hTask, const std::string& strDigitsToDial,
                     const std::string& strCallProgressOptions, std::int32_t lParam1, std::int32_t lParam2,
                     const std::string& strParam1, const std::string& strParam2);
    std::string DlgcApiGcBlindTransfer(std::int32_t hLineDev, std::int32_t lCrn, const std::string& sDestNumber,
                                       const std::string& sOptionsXml, std::int32_t lTimeout);
    std::string PbxHandsetDisplayGet(std::int32_t hLine, std::int32_t lParam1, std::int32_t lParam2,
                                     const std::string& sParam1, const std::string& sParam2);

    // The line's call-progress tones replaced and call progress initialised.
    void DelTones_SetTones_InitCallProgress(LineInfo& record);
    // The other completions of the voice channel: dial, call progress, hook
    // change, wink, error and the events only reported.
    void OnVoiceCompletion(LineInfo& record, long dev, long type, const void* data, long length);
    // The dial kept while the channel was busy, made now; false when none was kept.
    bool StartPendingDial(LineInfo& record);

private:
    void OnTdxDial(LineInfo& record);
    void OnTdxCallp(LineInfo& record);
    void OnTdxSetHook(LineInfo& record, long dev, long type, const void* data, long length);
    void DialAfterSeizure(LineInfo& record, long type);
    void OnTdxError(LineInfo& record);
    void PostDialogic(LineInfo& record, std::int32_t code, const char* name, std::int32_t p1, std::int32_t p2,
                      std::string_view s1 = "", std::string_view s2 = "", std::string_view s3 = "");
    void PostCallState(LineInfo& record, const char* name, std::int32_t state);
    void LogBChannelState(int linedev);

    TraceLog& log_;
    LineInfoChain& chain_;
    EventSink& events_;
    Lines& lines_;
    Player& player_;
};

} // namespace zktel
