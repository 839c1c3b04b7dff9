#include "voicemail/VmailLib.h"

#include "line/ProcGuard.h"
#include "voicemail/modVmFtpUploads.h"
#include <hvcommon/HvPaths.h>
#include <hvcommon/modCommon.h>

namespace engine {

namespace {

// The folders of the greetings and the messages: a program folder without
// them (a fresh install) gets them here, before the first caller records.
void VmEnsureFolders(HvEngine& e) {
    for (const std::string* folder : {&e.sPathVmWelc, &e.sPathVmSave}) {
        if (folder->empty() || hvcommon::IsDirectory(*folder)) continue;
        if (hvcommon::EnsureFolder(hvcommon::ToFsPath(*folder)))
            e.TraceLog(1, 0, "vm    folder created [" + *folder + "]");
        else
            e.TraceLogError(0, "vm    folder could not be created [" + *folder + "]");
    }
}

} // namespace

VoicemailState::VoicemailState(HvEngine& e) : boxes(&e.log) {
    lVmDeliverToPhone_AnswerTimeout =
        e.settings.GetIniInt_WithDefault("Voicemail", "VmDeliverToPhone_AnswerTimeout", 60);
    // A caller gets this many PIN tries before the box is locked for a while.
    iPinMaxTries = e.settings.GetIniInt_WithDefault("Voicemail", "PinMaxTries", 3);
    if (iPinMaxTries < 1) iPinMaxTries = 1;
    lPinLockMinutes = e.settings.GetIniInt_WithDefault("Voicemail", "PinLockMinutes", 15);
    if (lPinLockMinutes < 1) lPinLockMinutes = 1;
}

VoicemailState& Voicemail(HvEngine& e) {
    if (!e.voicemail) e.voicemail = std::make_unique<VoicemailState>(e);
    return *e.voicemail;
}

void VmailLibInit(HvEngine& e) {
    VoicemailState& vm = Voicemail(e);
    // The lengths of the destination words that path resolution compares
    // ("Voicemail", "Voicemail Box ", "Voicemail Box Menu", "Voicemail
    // Retrieve") are those of the words themselves in this engine.
    ProcGuard g("VmailLibInit");
    g.Run(
        [&] {
            g.At();
            VmEnsureFolders(e);
            g.At();
            e.sVmBoxListFileDate = hvcommon::VmBoxList::FileDateText(vm.boxes.FilePath());
        },
        [&](const std::string& err) {
            e.TraceLog(1, 0, "ERROR VmailLibInit_Error line=" + g.LineText() + ", err=" + err);
        });
    g.Run(
        [&] {
            g.At();
            vm.boxes.VmailLibInit();
            e.sVmBoxListFileDate = vm.boxes.VmBoxListFileDate;
        },
        [&](const std::string& err) {
            e.TraceLog(1, 0, "ERROR VmailLibInit_Error line=" + g.LineText() + ", err=" + err);
        });
    g.Run([&] { VmFtpUploadsResume(e); },
          [&](const std::string& err) {
              e.TraceLog(1, 0, "ERROR VmailLibInit_Error line=" + g.LineText() + ", err=" + err);
          });
}

void VmbLoadArrayLoadXML(HvEngine& e) {
    VoicemailState& vm = Voicemail(e);
    vm.boxes.VmbLoadArrayLoadXML();
    e.sVmBoxListFileDate = vm.boxes.VmBoxListFileDate;
}

bool VmBoxListReloadIfChanged(HvEngine& e, const std::function<void()>& beforeLoad) {
    VoicemailState& vm = Voicemail(e);
    // The file's identity (device, inode, size, modification time to the
    // nanosecond), not only its date to the second: a second save within the
    // same second is seen too.
    const bool changed = vm.boxes.FileChangedSinceNoted() ||
        hvcommon::VmBoxList::FileDateText(vm.boxes.FilePath()) != e.sVmBoxListFileDate;
    if (!changed || !vm.boxes.StampOf(vm.boxes.FilePath()).exists) return false;
    if (beforeLoad) beforeLoad();
    VmbLoadArrayLoadXML(e);
    return true;
}

bool VmbLoadArraySaveXML(HvEngine& e) {
    VoicemailState& vm = Voicemail(e);
    // The caller has just reloaded a file another program changed; a change
    // made in the moment since is the other program's loss, as with any two
    // writers: the file is never left mixed or half written.
    const hvcommon::VmSaveResult r = vm.boxes.VmbLoadArraySaveXML([] { return true; });
    e.sVmBoxListFileDate = vm.boxes.VmBoxListFileDate;
    return r == hvcommon::VmSaveResult::Saved;
}

std::int32_t VmbFindBox(HvEngine& e, const std::string& id) {
    if (id.empty()) return -1;
    return Voicemail(e).boxes.VmbFind(id);
}

} // namespace engine
