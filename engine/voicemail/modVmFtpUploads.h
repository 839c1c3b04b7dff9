#pragma once
// The FTP uploads of new messages across a restart. Each upload waiting or
// running is listed in data\VmFtpUploads.txt (its local copy and the
// attempts made; never the script, which holds the password). At start-up
// the generated upload scripts an earlier run left in temp\ are deleted, and
// each listed upload whose ftp_ copy is still there waits for its retry
// again; its script is made afresh from system\vm\vm_ftp.vbs and the
// [Voicemail] settings when it is tried.
#include <cstdint>
#include <string>

namespace engine {

class HvEngine;
struct LineContext;
struct VmFtpUpload;

// Makes the upload script of a local copy from system\vm\vm_ftp.vbs with the
// line's values and the FTP settings and starts it; the password leaves the
// line's values once it is in the script. The script host's process id (0
// when it did not start); `script` gets the script's path.
int VmFtpUploadStart(LineContext& c, const std::string& ftpCopy, std::string& script);
// Starts an upload resumed after a restart: its script made afresh on a line
// of its own. False when it did not start.
bool VmFtpUploadStartResumed(HvEngine& e, VmFtpUpload& up);
// Writes the list of the uploads waiting or running (removed when none).
void VmFtpUploadsSave(HvEngine& e);
// Start-up: the scripts of an earlier run deleted, its uploads resumed.
void VmFtpUploadsResume(HvEngine& e);

} // namespace engine
