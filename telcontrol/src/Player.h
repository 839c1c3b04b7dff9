// The player: the play engine (PlayStart, PlayStop, PlaySetControlKeys and
// the start of a play from the loaded sound files), the play control (the
// end of a play, the caller's keys during it, pause and resume), the cache
// of loaded plays and the media queue (the requests kept while the line's
// channel was busy, started one at a time when its activity ends: play
// before record before dial).
//
// Threads: the methods run on the host's thread; the end of a play, the
// keys and the queue run on the board event thread. A line's play fields
// are read and written under its record's mutex, which is never held while
// another part is called.
#pragma once

#include <cstdint>
#include <string>

#include "PlayCache.h"

namespace zktel {

class Dialler;
class EventSink;
class LineInfoChain;
class Recorder;
class TraceLog;
struct LineInfo;

class Player {
public:
    Player(TraceLog& log, LineInfoChain& chain, EventSink& events, Recorder& recorder, Dialler& dialler)
        : log_(log), chain_(chain), events_(events), recorder_(recorder), dialler_(dialler) {}

    std::string PlayStart(std::int32_t hLine, const std::string& strSoundFile, std::int32_t lPlayId,
                          std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                          const std::string& strParam2, std::int32_t lEnabled, const std::string& chVolUp,
                          const std::string& chVolDown, const std::string& chSpeedUp, const std::string& chSpeedDown,
                          const std::string& chSkipForward, const std::string& chSkipBack,
                          const std::string& chSkipStart, const std::string& chSkipEnd, const std::string& chPlayPause,
                          const std::string& chPlayResume);
    std::string PlayStop(std::int32_t hLine, std::int32_t lPlayId, std::int32_t lParam1, std::int32_t lParam2,
                         const std::string& strParam1, const std::string& strParam2);
    std::string PlaySetControlKeys(std::int32_t hLine, std::int32_t lEnabled, const std::string& chVolUp,
                                   const std::string& chVolDown, const std::string& chSpeedUp,
                                   const std::string& chSpeedDown, const std::string& chSkipForward,
                                   const std::string& chSkipBack, const std::string& chSkipStart,
                                   const std::string& chSkipEnd, const std::string& chPlayPause,
                                   const std::string& chPlayResume);

    // Loads the sound file(s), builds the play's transfer entry and starts
    // the play; negative on failure (its text in `result` when given).
    std::int32_t PlayStart_Iott(LineInfo& record, const std::string& soundFile, std::int32_t playId,
                                std::int32_t lParam1, std::int32_t lParam2, const std::string& strParam1,
                                const std::string& strParam2, std::string* result);
    // The end of a play (TDX_PLAY and the stops that end one).
    void OnTdxPlayEnd(LineInfo& record, long eventType);
    // Restarts the play at the restart point when it is in state `fromState`
    // (1 stopped for a skip, 2 paused): 0, 1 when it is not (nothing is done),
    // or -1 when there is no play or the board refused (the play then stays stopped).
    std::int32_t PlaySkip(LineInfo& record, std::int32_t fromState);
    std::int32_t PlayPositionUpdateMarker_AndResumePlay(LineInfo& record, std::int32_t skipBytes, bool skipToStart,
                                                        bool playImmediately);
    void Play_Pause(LineInfo& record);
    void Play_Resume(LineInfo& record);
    // A digit for the play's control keys: true when it ended a paused play
    // (its skip-end key), after which the digit is not handled further.
    bool PlayControlKey(LineInfo& record, char digit);
    // Ends a play that is paused: the play completion runs at once, or, while
    // the pause's stop has not completed, when it does. False when the line's
    // play is not paused.
    bool EndPausedPlay(LineInfo& record);
    // Starts at most one kept request, play before record before dial.
    void StartAnyQueuedPlayOrRecOrDial(LineInfo* record);

    // Loaded plays, shared between the lines that play the same list.
    PlayCache& Cache() { return cache_; }

private:
    // Frees the play's buffer and entries and reports the end: PlayEnd, then
    // the "TDX_PLAY" event, then what waits on the line starts.
    void EndPlay(LineInfo& record, long eventType);
    void EndAfterFailedRestart(LineInfo& record);
    void UpdateMarkerAndResume(LineInfo& record, std::int32_t skipBytes, bool skipToStart, bool playImmediately,
                               bool pause);

    TraceLog& log_;
    LineInfoChain& chain_;
    EventSink& events_;
    Recorder& recorder_;
    Dialler& dialler_;
    PlayCache cache_;
};

} // namespace zktel
