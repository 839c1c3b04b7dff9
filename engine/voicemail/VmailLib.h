#pragma once
// The engine's voicemail library: the box and list tables read from
// data\VmBoxList.xml (hvcommon::VmBoxList, the same code the voicemail manager
// uses), their start-up and reload, and the state the voicemail operations
// keep between calls: the pending actions of each line (the delayed deletion
// of a message that was too short), the upload scripts whose host is still
// running, and the PIN tries of each box.
//
// Threads: the main thread only, like the rest of the engine.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <engine/HvEngine.h>
#include <hvcommon/EmailQueue.h>
#include <hvcommon/VmBoxList.h>

namespace engine {

// One pending action of a line: counted down by the voicemail-forward timer
// (96 ms a tick) and carried out when it reaches 1.
struct VmForwardAction {
    std::int32_t lTicksLeft = 0;
    std::string sAction; // "DELETE"
    std::string sFile; // full path (the system's form)
    std::int32_t iVmbSlot = 0;
};

// One FTP upload of a message: its generated script, the local copy it
// uploads, the attempts made and, while it waits, when it is tried again.
struct VmFtpUpload {
    std::string script;
    std::string localCopy;
    int attempts = 1;
    double nextTry = 0; // a date of the engine's clock
};

// Failed PIN tries of one box.
struct VmPinTries {
    int failures = 0;
    double lockedUntil = 0; // a date of the engine's clock; 0 when not locked
};

struct VoicemailState {
    explicit VoicemailState(HvEngine& e);

    hvcommon::VmBoxList boxes;
    // The e-mail queue, open from start-up to shutdown.
    std::unique_ptr<hvcommon::EmailQueue> emailQueue;
    // Each line's pending actions, oldest first; several may be pending at
    // once, each with its own countdown.
    std::map<std::int32_t, std::vector<VmForwardAction>> actions;
    // FTP uploads by the process id of the script host that runs them; the
    // generated script (it holds the FTP password) is deleted once the
    // upload is done or given up; a failed one waits in uploadRetries.
    std::map<int, VmFtpUpload> uploads;
    std::vector<VmFtpUpload> uploadRetries;
    std::map<std::string, VmPinTries> pinTries; // by box id in upper case
    // [Voicemail] keys read at start-up that the settings record lacks.
    std::int32_t lVmDeliverToPhone_AnswerTimeout = 60;
    std::int32_t iPinMaxTries = 3;
    std::int32_t lPinLockMinutes = 15;
};

// The engine's voicemail state, made when first asked for.
VoicemailState& Voicemail(HvEngine& e);

// Start-up: the destination word lengths, the file's date noted, the box
// table at 100 slots, the first load; a failing step is passed over.
void VmailLibInit(HvEngine& e);
// Rebuilds both tables from the file (the clock timer's reload).
void VmbLoadArrayLoadXML(HvEngine& e);
// The clock timer's reload check: reloads when the file was replaced or
// rewritten since it was last read or written here (beforeLoad, when given,
// runs just before); true when it reloaded.
bool VmBoxListReloadIfChanged(HvEngine& e, const std::function<void()>& beforeLoad = {});
// Sorts the boxes and rewrites the file whole, noting its new date so that
// the reload check does not load the engine's own write again. False when the
// file could not be written (the old file is then untouched).
bool VmbLoadArraySaveXML(HvEngine& e);

// A box by id for the voicemail operations: -1 for an unknown box and for an
// empty id (which would otherwise name a free slot).
std::int32_t VmbFindBox(HvEngine& e, const std::string& id);

} // namespace engine
