#pragma once
// Small services of the voicemail operations: generated scripts started with
// the line's values filled in, the PBX message lamp of a box, the pending
// actions of a line (the delayed deletion of a message that was too short)
// and whether a started program still runs.
#include <cstdint>
#include <string>

#include <engine/HvEngine.h>

#include "line/LineContext.h"

namespace engine {

// Writes `output` from the template with the line's values filled in (each
// value as VBScript string content, never as code) and the extra text after
// it, and starts the script host on it hidden with //I //T:3600. 0 started;
// -1 the template was not readable; -4 the script host could not be started;
// -5 an old output file could not be deleted. Sets the line's dShellId (the
// host's process id) and sLastVbsScriptRan. The file is readable by this user
// only.
std::int32_t RunVbsFileWithRvs(LineContext& c, const std::string& templatePath, const std::string& outputPath,
                               const std::string& extraText);

// The message lamp of a box: the lamp state noted on the box, the PBX code
// call queued when [PBX] DialMsgLamp<On|Off>Prefix/Suffix are set, and the
// hook of system\vm\vm_events.vbs run with the box's extension.
void VmMsgLamp_On(HvEngine& e, std::int32_t lineId, const std::string& boxId);
void VmMsgLamp_Off(HvEngine& e, std::int32_t lineId, const std::string& boxId);

// Queues the deletion of a message file for the line, carried out about 2.9
// seconds later (30 ticks of the voicemail-forward timer). Another message's
// pending deletion on the same line stays pending with its own countdown.
void VmQueueMsgDeletion(LineContext& c, const std::string& file, std::int32_t slot);
// Carries out the line's oldest pending action now and clears it.
void VmMsgDelete(LineContext& c);
// One tick of the voicemail-forward timer: every pending action counted down
// and carried out at its end, then the FTP uploads' tick.
void VmForwardActionTableTick(HvEngine& e);
// The FTP uploads whose script host has ended: a success deletes the
// generated script (it holds the FTP password); a failure (the host's exit
// code, curl's own) is logged as an error and the upload tried again after
// [Voicemail] FtpUploadRetryDelay seconds (300), up to FtpUploadTries
// attempts (5), after which the script goes and the local copy stays.
void VmFtpUploadsTick(HvEngine& e);
// Whether the line has a pending deletion of this file.
bool VmDeletionPending(const LineContext& c, const std::string& file);

// True while the started program (a process id of ours) has not ended.
bool ProcessStillRunning(int pid);

} // namespace engine
