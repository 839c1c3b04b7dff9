#include "voicemail/modEmailDbQue.h"

#include "voicemail/VmailLib.h"

namespace engine {

namespace {

hvcommon::EmailQueue& Queue(HvEngine& e) {
    VoicemailState& vm = Voicemail(e);
    if (!vm.emailQueue) vm.emailQueue = std::make_unique<hvcommon::EmailQueue>(e.log);
    return *vm.emailQueue;
}

} // namespace

std::string EmailDbQueue_Init(HvEngine& e) { return Queue(e).EmailDbQueue_Init(); }

std::string EmailDbQueue_Close(HvEngine& e) {
    VoicemailState& vm = Voicemail(e);
    if (vm.emailQueue) vm.emailQueue->EmailDbQueue_Close();
    return "";
}

std::int32_t EmailDbQueue_CountDueEmails(HvEngine& e) {
    hvcommon::EmailQueue& q = Queue(e);
    if (!q.IsOpen()) return 0;
    return q.EmailDbQueue_CountDueEmails();
}

std::string EmailDbQueue_Insert(HvEngine& e, hvcommon::EmailMsgRecord& row) {
    hvcommon::EmailQueue& q = Queue(e);
    if (!q.IsOpen()) {
        const std::string opened = q.EmailDbQueue_Init();
        if (!q.IsOpen()) return opened;
    }
    return q.EmailDbQueue_Insert(row);
}

} // namespace engine
