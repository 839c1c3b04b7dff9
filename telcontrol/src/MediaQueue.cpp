// The requests kept while a line's voice channel was busy, started one at a
// time when its activity has ended (play before record before dial).
#include <cstring>
#include <mutex>

#include "Dialler.h"
#include "LineRecords.h"
#include "Player.h"
#include "Recorder.h"
#include "TraceLog.h"

namespace zktel {

void Player::StartAnyQueuedPlayOrRecOrDial(LineInfo* record) {
    if (!record) {
        log_.MsgLevel(1, 999, "ERROR StartAnyQueuedPlayOrRecOrDial hli=0");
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
        if (PlayStart_Iott(*record, play.strSoundFile, play.lPlayId, play.lParam1, play.lParam2, play.strParam1,
                           play.strParam2, nullptr) < 0)
            record->dwPlayId.store(0);
        return;
    }
    if (rec.filled) {
        recorder_.RecStart_Iott(*record, rec.strSoundFile, rec.lRecId, rec.lParam1, rec.lParam2, rec.strParam1,
                                rec.strParam2, nullptr);
        return;
    }
    // The kept dial, with the call-progress block its Dial call left.
    if (dial) dialler_.StartPendingDial(*record);
}

} // namespace zktel
