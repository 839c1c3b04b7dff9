// The requests kept while a line's voice channel was busy, started one at a
// time when its activity has ended (play before record before dial), and
// the record pause and resume keys.
#include <cstring>
#include <mutex>

#include "Control.h"
#include "PlayEngine.h"
#include "VoiceMedia.h"

namespace zktel {

namespace {

constexpr std::int32_t kRecIsActive = 1;
constexpr std::int32_t kRecIsPaused = 2;
constexpr std::int32_t kPauseCutMs = 100;

std::string KeyText(char key) { return key ? std::string(1, key) : std::string(); }

} // namespace

void StartAnyQueuedPlayOrRecOrDial(Control& control, LineInfo* record) {
    if (!record) {
        control.Log().MsgLevel(1, 999, "ERROR StartAnyQueuedPlayOrRecOrDial hli=0");
        return;
    }
    LineInfo::QueuedPlayRequest play;
    LineInfo::QueuedRecRequest rec;
    bool dial = false;
    {
        // The slot is taken out under the lock; the start runs without it.
        std::lock_guard lock(record->mutex);
        LineInfo::QueuedPlayRequest& queuedPlay = record->QueuedPlay;
        if (queuedPlay.filled) {
            play = queuedPlay;
            record->iPlayControlsUsed.store(queuedPlay.lEnabled);
            std::memcpy(record->chSpeedVolKeyControls, queuedPlay.keys, sizeof queuedPlay.keys);
            // The line is busy from here on, so that a play asked for now is kept, not started beside this one.
            record->dwPlayId.store(queuedPlay.lPlayId);
            queuedPlay.filled = false;
            queuedPlay.strSoundFile.clear();
            queuedPlay.strParam1.clear();
            queuedPlay.strParam2.clear();
            queuedPlay.lEnabled = 0;
        } else if (record->QueuedRec.filled) {
            rec = record->QueuedRec;
            // The play slot is empty: its keys are off while recording.
            record->iPlayControlsUsed.store(queuedPlay.lEnabled);
            std::memcpy(record->chSpeedVolKeyControls, queuedPlay.keys, sizeof queuedPlay.keys);
            record->QueuedRec = LineInfo::QueuedRecRequest{};
            queuedPlay.lEnabled = 0;
        } else {
            dial = record->iDialPending.load() == 1;
        }
    }
    if (play.filled) {
        if (PlayStart_Iott(control, *record, play.strSoundFile, play.lPlayId, play.lParam1, play.lParam2,
                           play.strParam1, play.strParam2, nullptr) < 0)
            record->dwPlayId.store(0);
        return;
    }
    if (rec.filled) {
        RecStart_Iott(control, *record, rec.strSoundFile, rec.lRecId, rec.lParam1, rec.lParam2, rec.strParam1,
                      rec.strParam2, nullptr);
        return;
    }
    // The kept dial, with the call-progress block its Dial call left.
    if (dial) StartPendingDial(control, *record);
}

void DialStringBangToAmpersand(std::string& text) {
    for (char& c : text)
        if (c == '!') c = '&';
}

void RecordControlKey(Control& control, LineInfo& record, char digit) {
    TraceLog& log = control.Log();
    const std::int32_t chdev = record.chdev.load();
    const char pauseKey = record.chRecKeyPause.load();
    const char resumeKey = record.chRecKeyResume.load();
    if (pauseKey != 0 && digit == pauseKey) {
        log.MsgLevel(3, chdev, "      rec action: pause");
        std::int32_t active = kRecIsActive;
        if (record.lRecordingOrPausedStatus.compare_exchange_strong(active, kRecIsPaused)) {
            record.lRecCutMs.store(kPauseCutMs);
            record.iRecCutPending.store(1);
            log.MsgLevel(7, chdev, "      dx_stopch call in RecPause");
            if (dx_stopch(chdev, EV_ASYNC) != 0)
                log.MsgLevel(
                    1, chdev,
                    Fmt("      dx_stopch %i error [%li]:[%s]", chdev, ATDV_LASTERR(chdev), ATDV_ERRMSGP(chdev)));
            else
                log.MsgLevel(7, chdev, Fmt("      dx_stopch %i ok", chdev));
            return;
        }
        log.MsgLevel(3, chdev,
                     Fmt("      rec action: pause - but lRecordingOrPausedStatus=%i (other then REC_IS_ACTIVE)",
                         record.lRecordingOrPausedStatus.load()));
    }
    if (resumeKey == 0 || digit != resumeKey) return;
    log.MsgLevel(3, chdev, "      rec action: resume");
    const std::int32_t status = record.lRecordingOrPausedStatus.load();
    if (status != kRecIsPaused) {
        log.MsgLevel(
            3, chdev,
            Fmt("      rec action: resume - but lRecordingOrPausedStatus=%i (other then REC_IS_PAUSED)", status));
        return;
    }
    std::string file;
    bool startNow = false;
    const std::int32_t recId = record.dwRecTaskId.load();
    {
        std::lock_guard lock(record.mutex);
        // A recording made under its raw name has no other name to resume into.
        file = record.strRecFileRequested.empty() ? record.strRecFileRaw : record.strRecFileRequested;
        const std::int32_t playId = record.dwPlayId.load();
        const std::int32_t runningRec = record.dwRecId.load();
        startNow = playId == 0 && runningRec == 0;
        if (!startNow) {
            log.MsgLevel(1, chdev, Fmt("rec   queue for later rec (a). dwPlayId=%i, dwRecId=%i", playId, runningRec));
            record.QueuedRec = {true, file, recId, 0, 0, KeyText(pauseKey), KeyText(resumeKey)};
        }
    }
    if (startNow) RecStart_Iott(control, record, file, recId, 0, 0, KeyText(pauseKey), KeyText(resumeKey), nullptr);
}

} // namespace zktel
