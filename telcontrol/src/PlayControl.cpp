// The end of a play and the caller's keys during it: skip forward, back,
// to the start and to the end, pause and resume restart the play at a
// position estimated from the time played; speed and volume are the board's.
// Board event thread, except where a method ends a paused play.
#include <algorithm>
#include <limits>
#include <mutex>

#include "BoardCall.h"
#include "EventSink.h"
#include "LineRecords.h"
#include "PlayEngine.h"
#include "Player.h"
#include "TraceLog.h"

namespace zktel {

namespace {

// Bytes per second: at two samples a byte, 12000 stands for 24000 samples a second and a step of
// 800 for 1600.
constexpr std::int32_t kTopSpeed = 12000;
constexpr std::int32_t kSpeedStep = 800;

// Books in playpos_LastByteCount where the play stands now, moved by skipBytes. The time since the
// last timestamp counts at the current speed while the play runs, and not at all when it is
// paused. The caller holds the record's mutex.
void UpdatePlayPos_BasedOnTimeSinceLastTimestamp(TraceLog& log, LineInfo& record, std::int32_t skipBytes,
                                                 bool resetToStart) {
    const std::int32_t chdev = record.chdev.load();
    log.MsgLevel(10, chdev,
                 Fmt("      UpdatePlayPos_BasedOnTimeSinceLastTimestamp lSkipBytes=%i, lResetToStart=%i", skipBytes,
                     resetToStart ? 1 : 0));
    const std::uint64_t elapsedFull = PlayPosElapsed(record.playpos_LastTimestamp);
    const bool playing = record.lPlayState.load() == 1;
    const std::int32_t old = record.playpos_LastByteCount;
    const std::int32_t speed = record.CurrPlaybackSpeed;
    // The time is in units of 100 ns: 2.5 s is 25,000,000, which at 6000 bytes a second gives
    // 15,000 bytes. This value serves the log; PlayPosAfterUpdate works it out again from the same
    // inputs.
    const std::int64_t played = playing ? static_cast<std::int64_t>(elapsedFull) * speed / 10000000 : 0;
    if (playing)
        log.MsgLevel(10, chdev,
                     Fmt("      new LastByteCount=%i+%lli+%i (playstate was: playing)", old,
                         static_cast<long long>(played), skipBytes));
    else
        log.MsgLevel(10, chdev, Fmt("      new LastByteCount=%i+%i (playstate was: paused)", old, skipBytes));
    const std::int32_t total = record.lTotalBytesInIottChain.load();
    record.playpos_LastByteCount = PlayPosAfterUpdate(old, elapsedFull, speed, playing, skipBytes, false, total);
    log.MsgLevel(10, chdev,
                 Fmt("      hli->playpos_LastByteCount after update = %i (%.3fsec=%lli+%i) (CurrPlaybackSpeed=%i, "
                     "ul_diff.LowPart=%i)",
                     record.playpos_LastByteCount, static_cast<double>(elapsedFull) / 1e7,
                     static_cast<long long>(played), skipBytes, speed, static_cast<int>(elapsedFull & 0xFFFFFFFFu)));
    if (resetToStart) record.playpos_LastByteCount = 0;
}

} // namespace

// Frees the play's buffer and entries and reports the end: PlayEnd, then the
// "TDX_PLAY" event, then what waits on the line starts.
void Player::EndPlay(LineInfo& record, long eventType) {
    TraceLog& log = log_;
    const std::int32_t linedev = record.linedev.load();
    std::int32_t playId = 0;
    {
        std::lock_guard lock(record.mutex);
        playId = record.dwPlayId.load();
        if (DX_IOTT* entry = record.hPlayRec_IottChainStart) {
            if (entry == record.ModifiedIott) {
                entry->io_bufp = record.ModifiedIott_OrigBufp;
                entry->io_length = record.ModifiedIott_OrigLength;
            }
            log.MsgLevel(11, linedev, Fmt("play  free(0x%x, 0x%x) eot", Hex(entry->io_bufp), Hex(entry)));
        }
        if (DX_IOTT* copy = record.hPlay_IottChainInitial)
            log.MsgLevel(11, linedev, Fmt("play  free(0x%x, 0x%x) eot", Hex(copy->io_bufp), Hex(copy)));
        // The buffer, the entries and the pointers to them go under one lock with the state, so
        // that a resume coming later finds nothing to restart: PlaySkip(record, 2) sees state 0
        // and answers 1.
        record.playBuffer.reset();
        record.playIott = DX_IOTT{};
        record.playIottCopy = DX_IOTT{};
        record.hPlayRec_IottChainStart = nullptr;
        record.hPlay_IottChainInitial = nullptr;
        record.pIottEntryCurrent = nullptr;
        record.ModifiedIott = nullptr;
        record.ModifiedIott_OrigBufp = nullptr;
        record.ModifiedIott_OrigLength = 0;
        record.dwPlayId.store(0);
        record.iPlayControlsUsed.store(0);
        record.lPlayState.store(0);
        record.iPlayImmediately.store(0);
    }
    log.MsgLevel(7, linedev, Fmt("      cleared dwPlayId: hli=0x%x, hli->dwPlayId=%i(0x%x)", record.index, 0, 0));
    events_.PostWindow(WM_FIRE_PLAYEND, linedev, playId);
    events_.PostLineEventMessage(static_cast<std::int16_t>(linedev), linedev, WM_FIRE_DIALOGICEVENT,
                                 static_cast<std::int32_t>(eventType), "TDX_PLAY", playId, 0, 0, "", "", "");
    // Last, because it may store a new dwPlayId, which the clearing above would wipe, and so that
    // the end is posted before the next activity starts.
    StartAnyQueuedPlayOrRecOrDial(&record);
}

// A restart that the board refused leaves nothing playing and no completion
// to come: the play ends as if it had run out, so that the host hears of it.
void Player::EndAfterFailedRestart(LineInfo& record) {
    // PlaySkip also fails when the play is already gone; then there is nothing to end, and the
    // host gets no second PlayEnd.
    bool hasPlay = false;
    {
        std::lock_guard lock(record.mutex);
        hasPlay = record.hPlayRec_IottChainStart != nullptr;
    }
    if (!hasPlay) return;
    log_.MsgLevel(1, record.chdev.load(), "      play restart failed: the play ends");
    EndPlay(record, TDX_PLAY);
}

// The position booked and the restart point set; then the restart of a
// paused play or the channel's stop. `pause`: the play is paused (under the
// same lock as the booking, before the stop that its completion sees).
void Player::UpdateMarkerAndResume(LineInfo& record, std::int32_t skipBytes, bool skipToStart, bool playImmediately,
                                   bool pause) {
    // A running play is restarted in two steps: here the position and iPlayImmediately are set and
    // the channel is stopped, then OnTdxPlayEnd gets the stop's completion and calls PlaySkip. A
    // paused play is restarted at once, or just keeps the new position when playImmediately is
    // false.
    TraceLog& log = log_;
    const std::int32_t chdev = record.chdev.load();
    log.MsgLevel(1, chdev,
                 Fmt("      PlayPositionUpdateMarker_AndResumePlay (lSkipBytes=%i, SkiptoStart=%i, PlayImmediately=%i)",
                     skipBytes, skipToStart ? 1 : 0, playImmediately ? 1 : 0));
    bool paused = false;
    {
        std::lock_guard lock(record.mutex);
        log.MsgLevel(5, chdev,
                     Fmt("      hli->playpos_LastByteCount before update = %i", record.playpos_LastByteCount));
        UpdatePlayPos_BasedOnTimeSinceLastTimestamp(log, record, skipBytes, skipToStart);
        if (!record.hPlayRec_IottChainStart) {
            log.MsgLevel(5, chdev,
                         Fmt("      pIottEntryCurrent == NULL after traversing whole chain!. "
                             "(lTotalBytesInIottChain=%i playpos_LastByteCount=%i)",
                             record.lTotalBytesInIottChain.load(), record.playpos_LastByteCount));
            record.pIottEntryCurrent = nullptr;
            record.lOffsetInIottEntry = 0;
            record.iPlayImmediately.store(0);
        } else {
            record.pIottEntryCurrent = record.hPlayRec_IottChainStart;
            record.lOffsetInIottEntry = record.playpos_LastByteCount;
            record.iPlayImmediately.store(playImmediately ? 1 : 0);
        }
        // Read before the pause below is set: a play that is just being paused must still go on to
        // the channel's stop.
        paused = record.lPlayState.load() == 2;
        if (pause && !paused) {
            record.iPauseStopHandled = 0;
            record.iPausedPlayEndAsked = 0;
            record.lPlayState.store(2);
        }
    }
    if (paused) {
        if (playImmediately) {
            // Cleared because the restart happens here; left set, the restarted play would be
            // started again when it runs out.
            record.iPlayImmediately.store(0);
            if (PlaySkip(record, 2) < 0) EndAfterFailedRestart(record);
        }
        return;
    }
    StopChannel(log, chdev, chdev, "      dx_stopch call in PlayPositionUpdateMarker_AndResumePlay", 7,
                Fmt("      dx_stopch %i ok in PlayPositionUpdateMarker_AndResumePlay", chdev));
}

// ------------------------------------------------------------ arithmetic

std::int32_t PlayPosAfterUpdate(std::int32_t count, std::uint64_t elapsed100ns, std::int32_t speed, bool playing,
                                std::int32_t skipBytes, bool resetToStart, std::int32_t total) {
    // The whole time since the marker counts (the low 32 bits of the 100 ns
    // count alone would wrap after 429 seconds of play).
    std::int64_t next = count;
    if (playing) next += static_cast<std::int64_t>(elapsed100ns) * speed / 10000000;
    next += skipBytes;
    if (next < 0) next = 0;
    // Past the end means four bytes before it: with a total of 30,000, a count of 28,000 and a
    // skip of 8000 give 29,996. A total under four can turn negative here, hence the second test
    // for zero.
    if (next > total) next = total - 4;
    if (next < 0) next = 0;
    if (resetToStart) next = 0;
    return static_cast<std::int32_t>(next);
}

// Turns a wanted offset into the number of bytes to move the entry by: a multiple of 64 plus 24,
// within the length, or 0 for the start. Offset 1000 in 8000 bytes gives 960 + 24 = 984; an offset
// under 64 gives 0.
std::int32_t PlaySkipMove(std::int32_t offset, std::int32_t length) {
    std::int32_t rounded = offset / 64 * 64;
    // Offset 8000 in 8000 bytes: 8024 is too long, so one block back, 7936 + 24 = 7960. Offset
    // 9000 is still too long at 8896 + 24, so the next step counts from the length and also ends
    // at 7960.
    if (rounded + 24 > length) rounded -= 64;
    // Never past the entry's own end: the count is bounded by the play's
    // total, which is larger than the buffer by the bytes each piece lost.
    if (rounded > 0 && rounded + 24 > length) rounded = std::max(0, (length - 24) / 64 * 64);
    return rounded > 0 ? rounded + 24 : 0;
}

// ------------------------------------------------------------ restart

std::int32_t Player::PlaySkip(LineInfo& record, std::int32_t fromState) {
    // Restarts the play at the booked position if its state is still fromState: 1 for a play
    // stopped for a skip, 2 for a paused one. Answers 0 when started, 1 when the state was another
    // and nothing was done, -1 when there is no play or the board refused it.
    TraceLog& log = log_;
    const std::int32_t chdev = record.chdev.load();
    std::lock_guard lock(record.mutex);
    // The play's state decides under the lock: a paused play that a method
    // ended meanwhile is not restarted.
    if (record.lPlayState.load() != fromState) return 1;
    DX_IOTT* entry = record.pIottEntryCurrent;
    if (!entry || !record.hPlayRec_IottChainStart) return -1;
    log.MsgLevel(5, chdev,
                 Fmt("play  start play after skip at _Iott=0x%x, _Offset=%i/%i", Hex(entry), record.lOffsetInIottEntry,
                     int(entry->io_length)));
    // An earlier skip is undone first, because offsets count from the buffer's start. After a move
    // of 984, offset 2000 must give 2008; from the moved pointer it would land at 2992.
    if (DX_IOTT* modified = record.ModifiedIott) {
        log.MsgLevel(5, chdev,
                     Fmt("play  restore ModifiedIott.0x%x: bufp 0x%x->0x%x, len %i->%i", Hex(modified),
                         Hex(modified->io_bufp), Hex(record.ModifiedIott_OrigBufp), int(modified->io_length),
                         record.ModifiedIott_OrigLength));
        modified->io_bufp = record.ModifiedIott_OrigBufp;
        modified->io_length = record.ModifiedIott_OrigLength;
    }
    record.ModifiedIott = entry;
    record.ModifiedIott_OrigBufp = entry->io_bufp;
    record.ModifiedIott_OrigLength = static_cast<std::int32_t>(entry->io_length);
    log.MsgLevel(5, chdev,
                 Fmt("      saved originals: BuffP=0x%x, Length=%i", Hex(entry->io_bufp), int(entry->io_length)));
    const std::int32_t offset = record.lOffsetInIottEntry;
    const std::int32_t move = PlaySkipMove(offset, static_cast<std::int32_t>(entry->io_length));
    log.MsgLevel(5, chdev, Fmt("play  _Offset=%i, /64=%i Rounded=%i", offset, offset / 64, move > 0 ? move - 24 : 0));
    if (move > 0) {
        entry->io_bufp += move;
        entry->io_length -= move;
    }
    // These three board calls stand in the log's arguments and run whatever the trace level, so
    // taking out a log line would take out its call. The last one drops the digits buffered so far
    // before the play starts again.
    log.MsgLevel(10, chdev, Fmt("dlgc  dx_setevtmsk(%i, [MASK]) => %i", chdev, dx_setevtmsk(chdev, kPlayEventMask)));
    log.MsgLevel(10, chdev, Fmt("dlgc  dx_setdigtyp(%i, DM_DTMF) => %i", chdev, dx_setdigtyp(chdev, DM_DTMF)));
    log.MsgLevel(10, chdev, Fmt("dlgc  dx_clrdigbuf(%i) => %i", chdev, dx_clrdigbuf(chdev)));
    PlayPos_ElapsedSinceMarker(record);
    log.MsgLevel(10, chdev,
                 Fmt("iott  0x%x io_type=%i, io_fhandle=%i, io_bufp=0x%x, io_offset=%i, io_length=%i, io_nextp=0x%x, "
                     "io_prevp=0x%x",
                     Hex(entry), entry->io_type, entry->io_fhandle, Hex(entry->io_bufp), int(entry->io_offset),
                     int(entry->io_length), Hex(entry->io_nextp), Hex(entry->io_prevp)));
    // Set before the start, so that the play's completion finds state 1; a refusal takes it back
    // to 0.
    record.lPlayState.store(1);
    DX_IOTT* table = record.hPlayRec_IottChainStart;
    // With EV_ASYNC the call returns once the play is under way and the end comes as an event, so
    // the table and the buffer must stay in place until then.
    const int rc = dx_playiottdata(chdev, table, record.tptPlay, &record.xpbPlay, EV_ASYNC);
    if (rc == -1) {
        log.MsgLevel(1, chdev,
                     Fmt("dlgc  play_skip(%i, 0x%x, 0x%x, 0x%x) => %i, err=%i:%s, hli=0x%x", chdev, Hex(table),
                         Hex(record.tptPlay), Hex(&record.xpbPlay), rc, int(ATDV_LASTERR(chdev)), ATDV_ERRMSGP(chdev),
                         record.index));
        record.lPlayState.store(0);
        return -1;
    }
    log.MsgLevel(10, chdev,
                 Fmt("dlgc  play_skip(%i, 0x%x, 0x%x, 0x%x) => %i, hli=0x%x", chdev, Hex(table), Hex(record.tptPlay),
                     Hex(&record.xpbPlay), rc, record.index));
    return 0;
}

std::int32_t Player::PlayPositionUpdateMarker_AndResumePlay(LineInfo& record, std::int32_t skipBytes, bool skipToStart,
                                                            bool playImmediately) {
    UpdateMarkerAndResume(record, skipBytes, skipToStart, playImmediately, false);
    return 0;
}

void Player::Play_Pause(LineInfo& record) {
    TraceLog& log = log_;
    const std::int32_t chdev = record.chdev.load();
    log.MsgLevel(5, chdev, "      Play_Pause start");
    if (record.lPlayState.load() != 2)
        UpdateMarkerAndResume(record, 0, false, false, true);
    else {
        log.MsgLevel(3, chdev, "      already paused - don't do anything");
    }
}

void Player::Play_Resume(LineInfo& record) {
    TraceLog& log = log_;
    const std::int32_t chdev = record.chdev.load();
    log.MsgLevel(5, chdev, "      Play_Resume start");
    if (record.lPlayState.load() != 1) {
        // Goes on from the position that the pause booked. In state 0 PlaySkip answers 1 and
        // nothing happens.
        if (PlaySkip(record, 2) < 0) EndAfterFailedRestart(record);
    } else {
        log.MsgLevel(3, chdev, "      already playing - don't do anything");
    }
}

// Ends a paused play, for a caller that would otherwise stop the channel. True means that the end
// is done or will follow from the pause's own stop; false means that the play is not paused and
// nothing was done.
bool Player::EndPausedPlay(LineInfo& record) {
    {
        std::lock_guard lock(record.mutex);
        if (record.lPlayState.load() != 2) return false;
        if (!record.iPauseStopHandled) {
            // The pause's stop has not completed yet: its completion ends the play.
            record.iPausedPlayEndAsked = 1;
            return true;
        }
        // State 2 could make OnTdxPlayEnd keep the play; 0 lets it through to its end, and a
        // second caller then gets false.
        record.lPlayState.store(0);
    }
    // The pause's stop has already completed, so no further board event is due and the completion
    // is called by hand.
    OnTdxPlayEnd(record, TDX_PLAY);
    return true;
}

// ------------------------------------------------------------ completion

void Player::OnTdxPlayEnd(LineInfo& record, long eventType) {
    // A completion has three outcomes: a paused play is kept for its resume, one with
    // iPlayImmediately set is restarted at the new position, and another one ends.
    bool keepPaused = false;
    {
        std::lock_guard lock(record.mutex);
        if (record.lPlayState.load() == 2) {
            record.iPauseStopHandled = 1;
            // A play or a dial that stopped the channel, or a stop, asked
            // for the end while the pause was on its way: the play ends.
            const bool endAsked =
                record.iPausedPlayEndAsked != 0 || record.QueuedPlay.filled || record.iDialPending.load() == 1;
            if (endAsked) {
                record.iPausedPlayEndAsked = 0;
                record.lPlayState.store(0);
            } else {
                keepPaused = true;
            }
        }
    }
    if (keepPaused) {
        log_.Msg("play  is in paused state");
        return;
    }
    // The exchange uses the request up, so that one skip gives one restart and the next completion
    // can end the play.
    if (record.iPlayImmediately.exchange(0) != 0) {
        if (PlaySkip(record, 1) == 0) return;
        // The restart was refused: the play ends here.
    }
    EndPlay(record, eventType);
}

// ------------------------------------------------------------ keys

bool Player::PlayControlKey(LineInfo& record, char digit) {
    // Entries 0 to 9 of the keys are speed up and down, volume up and down, skip forward, back,
    // start and end, pause and resume. True comes back just when the skip-end key found a paused
    // play to end.
    TraceLog& log = log_;
    const std::int32_t chdev = record.chdev.load();
    char keys[10];
    {
        // Copied under the lock, as a queued start may rewrite the keys; the actions then run
        // without it and take it themselves.
        std::lock_guard lock(record.mutex);
        std::copy(std::begin(record.chSpeedVolKeyControls), std::end(record.chSpeedVolKeyControls), keys);
    }
    // A key of 0 is switched off and matches no digit. The tests that follow are separate, so one
    // digit set for two actions can do both.
    auto is = [digit](char key) { return key != 0 && key == digit; };
    if (is(keys[4])) {
        log.MsgLevel(
            4, chdev,
            Fmt("      play action: skip forward (cst_data=%c, SpeedVolKeyControls_Skip_Forward=%c)", digit, keys[4]));
        PlayPositionUpdateMarker_AndResumePlay(record, kSkipBytes, false, true);
    }
    if (is(keys[5])) {
        log.MsgLevel(
            4, chdev,
            Fmt("      play action: skip back (cst_data=%c, chSpeedVolKeyControls_Skip_Back=%c)", digit, keys[5]));
        PlayPositionUpdateMarker_AndResumePlay(record, -kSkipBytes, false, true);
    }
    if (is(keys[6])) {
        log.MsgLevel(
            4, chdev,
            Fmt("      play action: skip start (cst_data=%c, chSpeedVolKeyControls_Skip_Start=%c)", digit, keys[6]));
        PlayPositionUpdateMarker_AndResumePlay(record, 0, true, true);
    }
    if (is(keys[7])) {
        log.MsgLevel(
            4, chdev,
            Fmt("      play action: skip end (cst_data=%c, chSpeedVolKeyControls_Skip_End=%c)", digit, keys[7]));
        // A paused play is not running on the channel, so it is ended directly. For a running one
        // the channel is stopped, and the completion ends the play unless a restart is pending.
        if (EndPausedPlay(record)) return true;
        StopChannel(log, chdev, chdev, "      dx_stopch call in DE_DIGITS");
    }
    // One key for both is a toggle decided by the state. In the other branch the same digit would
    // pause and at once resume.
    if (keys[8] != 0 && keys[8] == keys[9]) {
        if (is(keys[8])) {
            log.MsgLevel(4, chdev,
                         Fmt("      play action: pause/resume (cst_data=%c, chSpeedVolKeyControls_Pause/Resume=%c)",
                             digit, keys[8]));
            if (record.lPlayState.load() == 2) {
                log.MsgLevel(3, chdev, "      play action: -> resume");
                Play_Resume(record);
            } else {
                log.MsgLevel(3, chdev, "      play action: -> pause");
                Play_Pause(record);
            }
        }
    } else {
        if (is(keys[8])) {
            log.MsgLevel(3, chdev,
                         Fmt("      play action: pause (cst_data=%c, chSpeedVolKeyControls_Pause=%c)", digit, keys[8]));
            Play_Pause(record);
        }
        if (is(keys[9])) {
            log.MsgLevel(
                3, chdev,
                Fmt("      play action: resume (cst_data=%c, chSpeedVolKeyControls_Resume=%c)", digit, keys[9]));
            Play_Resume(record);
        }
    }
    auto speedLine = [&](std::int32_t rate) {
        log.MsgLevel(3, chdev, Fmt("      play speed now is: %i bytes/sec (%i samples/sec)", rate, 2 * rate));
    };
    if (is(keys[0])) {
        log.MsgLevel(3, chdev, "      play action: speed up");
        // The position estimate multiplies time by this speed, so both are handled under the lock.
        // From 11,200 a step asks for 12,000, where further presses just log the speed.
        std::lock_guard lock(record.mutex);
        if (record.CurrPlaybackSpeed < kTopSpeed)
            PlayPos_AddElapsedAndSetSpeed(record, record.CurrPlaybackSpeed + kSpeedStep);
        speedLine(record.CurrPlaybackSpeed);
    }
    if (is(keys[1])) {
        log.MsgLevel(3, chdev, "      play action: speed down");
        std::lock_guard lock(record.mutex);
        if (record.CurrPlaybackSpeed > kPlayStartSpeed)
            PlayPos_AddElapsedAndSetSpeed(record, record.CurrPlaybackSpeed - kSpeedStep);
        speedLine(record.CurrPlaybackSpeed);
    }
    // Volume has no part in the position estimate, so these two keys are just logged here.
    if (is(keys[2])) log.MsgLevel(3, chdev, "      play action: vol up");
    if (is(keys[3])) log.MsgLevel(3, chdev, "      play action: vol down");
    return false;
}

} // namespace zktel
