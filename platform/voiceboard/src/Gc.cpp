// Global Call: digital lines (and D channels) of the simulated switch.
#include <cstring>
#include <fstream>

#include "SimImpl.h"

using namespace voiceboard::sim;

namespace {

struct GcErr {
    int gcValue = 0;
    std::string gcMsg = "Success";
    long ccValue = 0;
    std::string ccMsg = "Success";
};
thread_local GcErr tErr;
thread_local std::string tAlarmName;

int Fail(int value, const std::string& msg) {
    tErr.gcValue = value;
    tErr.gcMsg = msg;
    tErr.ccValue = value;
    tErr.ccMsg = msg;
    return GC_ERROR;
}
int Ok() {
    tErr = GcErr{};
    return GC_SUCCESS;
}

const double kStep = 0.01; // a Global Call request completes after

std::string ResultText(int v) {
    switch (v) {
    case GCRV_NORMAL: return "normal completion ";
    case GCRV_BUSY: return "Line is busy";
    case GCRV_NOANSWER: return "no answer";
    case GCRV_TIMEOUT: return "event caused by timeout ";
    case GCRV_CEPT: return "operator intercept";
    case GCRV_NORB: return "no ringback";
    case GCRV_CONGESTION: return "congestion";
    case GCRV_ALARM: return "event caused by alarm";
    case GCRV_NOT_INSERVICE: return "not in service";
    default: return "result " + std::to_string(v);
    }
}

} // namespace

Line* SwitchImpl::GcLineOf(long linedev, Board** board) {
    Dev* d = DevOf(static_cast<int>(linedev));
    if (!d) return nullptr;
    if (d->kind == Kind::GcBoard && board) *board = &boards_[static_cast<size_t>(d->idx)];
    if (d->kind != Kind::GcLine) return nullptr;
    return &lines_[static_cast<size_t>(d->idx)];
}

Line* SwitchImpl::LineOfCrn(long crn) {
    if (crn == 0) return nullptr;
    for (Line& l : lines_)
        if (!l.analog && l.crn == crn) return &l;
    return nullptr;
}

void SwitchImpl::DeliverOffer(Line& l) {
    if (!l.offerPending || l.gcHandle == 0 || !l.waitArmed || l.blocked || !l.inService || l.crn != 0) return;
    l.offerPending = false;
    l.crn = nextCrn_++;
    l.gcState = GCST_OFFERED;
    PostGc(l, GCEV_OFFERED);
    Far(l.name, "ringing", {{"ring", "1"}});
}

void SwitchImpl::GcMakeCallFlow(Line& l, uint64_t epoch, int timeout) {
    AnswerPlan p = l.current;
    auto at = [this, &l, epoch](double t, std::function<void()> fn) {
        AfterSim(t, [&l, epoch, fn] {
            if (l.epoch == epoch && l.crn != 0) fn();
        });
    };
    at(0.05, [this, &l] {
        l.gcState = GCST_PROCEEDING;
        PostGc(l, GCEV_PROCEEDING);
    });
    auto disconnect = [this, &l](int result, const std::string& outcome, const std::string& tone) {
        if (!tone.empty()) Far(l.name, "tone", {{"tone", tone}});
        EndCallRecord(l, outcome);
        l.call = CallState::FarGone;
        l.gcState = GCST_DISCONNECTED;
        PostGc(l, GCEV_DISCONNECTED, result, ResultText(result));
    };
    switch (p.how) {
    case Answer::Busy: at(0.3, [=] { disconnect(GCRV_BUSY, "busy", "busy"); }); return;
    case Answer::Sit: at(0.5, [=] { disconnect(GCRV_CEPT, "sit", "sit"); }); return;
    case Answer::NoRingback: at(2.0, [=] { disconnect(GCRV_NORB, "noringback", ""); }); return;
    case Answer::NoDialTone: at(0.1, [=] { disconnect(GCRV_NOT_INSERVICE, "nodialtone", ""); }); return;
    case Answer::Congestion:
        at(0.3, [this, &l] {
            EndCallRecord(l, "congestion");
            l.call = CallState::FarGone;
            l.gcState = GCST_DISCONNECTED;
            Far(l.name, "tone", {{"tone", "congestion"}});
            PostGc(l, GCEV_CONGESTION, GCRV_CONGESTION, ResultText(GCRV_CONGESTION));
        });
        return;
    default: break;
    }
    at(0.2, [this, &l] {
        l.gcState = GCST_ALERTING;
        l.call = CallState::OutRinging;
        Far(l.name, "ringing", {{"direction", "outbound"}, {"number", l.dialled}});
        PostGc(l, GCEV_ALERTING);
    });
    double limit = timeout > 0 ? timeout : 1e9;
    if (p.how == Answer::NoAnswer || 0.2 + p.afterSeconds >= limit) {
        if (timeout > 0) {
            at(limit, [this, &l] {
                EndCallRecord(l, "noanswer");
                PostGc(l, GCEV_CALLSTATUS, GCRV_TIMEOUT, ResultText(GCRV_TIMEOUT));
            });
        } else {
            at(30.0, [=] { disconnect(GCRV_NOANSWER, "noanswer", ""); });
        }
        return;
    }
    at(0.2 + p.afterSeconds, [this, &l, p] {
        l.gcState = GCST_CONNECTED;
        l.call = CallState::OutConnected;
        EndCallRecord(l, AnswerName(p.how));
        Far(l.name, "connected", {{"direction", "outbound"}, {"as", AnswerName(p.how)}});
        PostGc(l, GCEV_CONNECTED);
    });
}

// The kind of set-up block a call request carries; the calling number it
// presents, when it holds one, replaces `calling`.
static std::string SetupBlockOf(const GC_MAKECALL_BLK* makecallp, std::string& calling) {
    if (!makecallp) return "";
    if (makecallp->gclib) {
        const char* origination = makecallp->gclib->origination.address;
        if (origination[0]) calling.assign(origination, strnlen(origination, GCMAX_ADDRESS_LEN));
        return "gclib";
    }
    if (makecallp->cclib) {
        const auto* cc = static_cast<const MAKECALL_BLK*>(makecallp->cclib);
        const char* origination = cc->origination_phone_number;
        if (origination[0]) calling.assign(origination, strnlen(origination, sizeof cc->origination_phone_number));
        return "cclib";
    }
    return "";
}

extern "C" {

#define LOCKED()                                                                                                       \
    auto s = Current();                                                                                                \
    std::lock_guard<std::mutex> lk(s->mu_);

#define WITH_LINE(fn)                                                                                                  \
    LOCKED();                                                                                                          \
    Line* l = s->GcLineOf(linedev);                                                                                    \
    if (!l) return Fail(EGC_INVLINEDEV, "Invalid line device");                                                        \
    if (s->Injected(static_cast<int>(linedev), l->name, fn)) return Fail(EGC_DEVICE, std::string(fn) + " failed");

#define WITH_CRN(fn)                                                                                                   \
    LOCKED();                                                                                                          \
    Line* l = s->LineOfCrn(crn);                                                                                       \
    if (!l) return Fail(EGC_INVCRN, "Invalid call reference number");                                                  \
    if (s->Injected(l->gcHandle, l->name, fn)) return Fail(EGC_DEVICE, std::string(fn) + " failed");

int gc_Start(void*) {
    LOCKED();
    if (s->Injected(0, "", "gc_Start")) return Fail(EGC_GCNOTSTARTED, "gc_Start failed");
    s->gcStarted_ = true;
    return Ok();
}

int gc_Stop(void) {
    LOCKED();
    if (s->Injected(0, "", "gc_Stop")) return Fail(EGC_GCNOTSTARTED, "gc_Stop failed");
    s->gcStarted_ = false;
    return Ok();
}

int gc_OpenEx(LINEDEV* linedevp, const char* devicename, int mode, void* usrattr) {
    LOCKED();
    if (!linedevp || !devicename) return Fail(EGC_INVPARM, "Invalid parameter");
    if (!s->gcStarted_) return Fail(EGC_GCNOTSTARTED, "Global Call has not been started");
    std::string text = devicename, net, protocol, voice;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = text.find(':', pos + 1);
        std::string part = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        if (!part.empty() && part[0] == ':') part.erase(0, 1);
        if (part.rfind("N_", 0) == 0)
            net = part.substr(2);
        else if (part.rfind("P_", 0) == 0)
            protocol = part.substr(2);
        else if (part.rfind("V_", 0) == 0)
            voice = part.substr(2);
        if (next == std::string::npos) break;
        pos = next;
    }
    if (s->Injected(0, net, "gc_OpenEx")) return Fail(EGC_DEVICE, "gc_OpenEx failed");
    if (auto b = s->boardByName_.find(net); b != s->boardByName_.end()) {
        Board& bd = s->boards_[static_cast<size_t>(b->second)];
        if (bd.gcHandle) return Fail(EGC_DEVICE, "Device already open");
        int h = s->NewHandle(Kind::GcBoard, b->second);
        bd.gcHandle = h;
        bd.usrattr = usrattr;
        *linedevp = h;
        if (mode & EV_ASYNC)
            s->AfterSim(kStep, [s = s.get(), h, usrattr] {
                Event e;
                e.dev = h;
                e.type = GCEV_OPENEX;
                e.gc = true;
                e.linedev = h;
                e.usrattr = usrattr;
                s->Post(std::move(e));
            });
        return Ok();
    }
    auto it = s->lineByName_.find(net);
    if (it == s->lineByName_.end() || s->lines_[static_cast<size_t>(it->second)].analog)
        return Fail(EGC_INVDEVNAME, "Invalid device name " + net);
    Line& l = s->lines_[static_cast<size_t>(it->second)];
    if (l.gcHandle) return Fail(EGC_DEVICE, "Device already open");
    int vidx = -1;
    if (!voice.empty()) {
        auto v = s->voiceByName_.find(voice);
        if (v == s->voiceByName_.end()) return Fail(EGC_INVDEVNAME, "Invalid voice device name " + voice);
        vidx = v->second;
    }
    int h = s->NewHandle(Kind::GcLine, it->second);
    l.gcHandle = h;
    l.usrattr = usrattr;
    l.netHandle = s->NewHandle(Kind::Dti, it->second);
    l.waitArmed = false;
    l.crn = 0;
    l.gcState = GCST_NULL;
    if (vidx >= 0) {
        Voice& v = s->voices_[static_cast<size_t>(vidx)];
        l.voiceHandle = s->NewHandle(Kind::Voice, vidx);
        v.handles.insert(v.handles.begin(), l.voiceHandle);
        l.voice = vidx;
        v.listen = l.txSlot;
        l.listen = v.txSlot;
    }
    *linedevp = h;
    if (mode & EV_ASYNC) s->AfterSim(kStep, [s = s.get(), &l] { s->PostGc(l, GCEV_OPENEX); });
    return Ok();
}

int gc_Close(LINEDEV linedev) {
    LOCKED();
    Board* b = nullptr;
    Line* l = s->GcLineOf(linedev, &b);
    if (b) {
        b->gcHandle = 0;
        s->devs_.erase(static_cast<int>(linedev));
        return Ok();
    }
    if (!l) return Fail(EGC_INVLINEDEV, "Invalid line device");
    if (l->crn != 0 && l->call != CallState::FarGone && l->call != CallState::None)
        s->Far(l->name, "disconnected", {{"by", "board"}});
    l->crn = 0;
    l->call = CallState::None;
    ++l->epoch;
    s->CallEnded(*l);
    l->waitArmed = false;
    l->gcHandle = 0;
    s->devs_.erase(static_cast<int>(linedev));
    s->devs_.erase(l->netHandle);
    l->netHandle = 0;
    if (l->voiceHandle) {
        Voice& v = s->voices_[static_cast<size_t>(l->voice)];
        v.handles.erase(std::remove(v.handles.begin(), v.handles.end(), l->voiceHandle), v.handles.end());
        s->devs_.erase(l->voiceHandle);
        l->voiceHandle = 0;
    }
    return Ok();
}

int gc_GetNetworkH(LINEDEV linedev, int* networkh) {
    WITH_LINE("gc_GetNetworkH");
    if (!networkh) return Fail(EGC_INVPARM, "Invalid parameter");
    *networkh = l->netHandle;
    return Ok();
}

int gc_GetVoiceH(LINEDEV linedev, int* voiceh) {
    WITH_LINE("gc_GetVoiceH");
    if (!voiceh) return Fail(EGC_INVPARM, "Invalid parameter");
    if (!l->voiceHandle) {
        *voiceh = -1;
        return Fail(EGC_VOICE, "No voice resource attached");
    }
    *voiceh = l->voiceHandle;
    return Ok();
}

int gc_ResetLineDev(LINEDEV linedev, unsigned long) {
    WITH_LINE("gc_ResetLineDev");
    if (l->crn != 0 && l->call != CallState::FarGone && l->call != CallState::None)
        s->Far(l->name, "disconnected", {{"by", "board"}, {"reason", "reset"}});
    l->crn = 0;
    l->call = CallState::None;
    l->gcState = GCST_NULL;
    l->waitArmed = false;
    ++l->epoch;
    s->CallEnded(*l);
    s->AfterSim(kStep, [s = s.get(), l] { s->PostGc(*l, GCEV_RESETLINEDEV); });
    return Ok();
}

int gc_WaitCall(LINEDEV linedev, CRN*, void*, int, unsigned long) {
    WITH_LINE("gc_WaitCall");
    l->waitArmed = true;
    Line* lp = l;
    s->AfterSim(kStep, [s = s.get(), lp] { s->DeliverOffer(*lp); });
    return Ok();
}

int gc_SetChanState(LINEDEV linedev, int chanstate, unsigned long) {
    WITH_LINE("gc_SetChanState");
    if (chanstate != GCLS_INSERVICE && chanstate != GCLS_MAINTENANCE && chanstate != GCLS_OUT_OF_SERVICE)
        return Fail(EGC_INVPARM, "Invalid channel state");
    l->inService = chanstate == GCLS_INSERVICE;
    s->AfterSim(kStep, [s = s.get(), l] {
        s->PostGc(*l, GCEV_SETCHANSTATE);
        s->DeliverOffer(*l);
    });
    return Ok();
}

int gc_GetLinedevState(LINEDEV linedev, int type, int* statep) {
    LOCKED();
    if (!statep) return Fail(EGC_INVPARM, "Invalid parameter");
    Board* b = nullptr;
    Line* l = s->GcLineOf(linedev, &b);
    if (type == GCGLS_DCHANNEL) {
        if (!b && l) b = &s->boards_[static_cast<size_t>(l->board - 1)];
        if (!b) return Fail(EGC_INVLINEDEV, "Invalid line device");
        *statep = b->dchannelUp ? DATA_LINK_UP : DATA_LINK_DOWN;
        return Ok();
    }
    if (!l) return Fail(EGC_INVLINEDEV, "Invalid line device");
    *statep = l->blocked ? GCLS_OUT_OF_SERVICE : l->inService ? GCLS_INSERVICE : GCLS_OUT_OF_SERVICE;
    return Ok();
}

int gc_SetAlarmNotifyAll(LINEDEV linedev, long, int) {
    LOCKED();
    Board* b = nullptr;
    if (!s->GcLineOf(linedev, &b) && !b) return Fail(EGC_INVLINEDEV, "Invalid line device");
    return Ok();
}

static std::shared_ptr<Event> MetaEvent(METAEVENT* m) {
    if (!m) return nullptr;
    return Current()->FindEvent(static_cast<unsigned long>(m->rfu1));
}

int gc_AlarmNumber(METAEVENT* metap, long* alarmnumberp) {
    auto e = MetaEvent(metap);
    if (!e || e->type != GCEV_ALARM || !alarmnumberp) return Fail(EGC_INVMETAEVENT, "Not an alarm event");
    *alarmnumberp = e->alarmNumber;
    return Ok();
}

int gc_AlarmSourceObjectID(METAEVENT* metap, long* sourceidp) {
    auto e = MetaEvent(metap);
    if (!e || e->type != GCEV_ALARM || !sourceidp) return Fail(EGC_INVMETAEVENT, "Not an alarm event");
    *sourceidp = 1;
    return Ok();
}

int gc_AlarmNumberToName(long, long alarmnumber, char** namep) {
    static const std::map<long, std::string> kNames = {{DTT1_LOS, "DTT1_LOS"},
                                                       {DTT1_RED, "DTT1_RED"},
                                                       {DTT1_YELLOW, "DTT1_YELLOW"},
                                                       {DTT1_LOSOK, "DTT1_LOSOK"},
                                                       {DTT1_REDOK, "DTT1_REDOK"}};
    auto it = kNames.find(alarmnumber);
    if (!namep || it == kNames.end()) return Fail(EGC_INVPARM, "Unknown alarm number");
    tAlarmName = it->second;
    *namep = tAlarmName.data();
    return Ok();
}

int gc_AlarmName(METAEVENT* metap, char** namep) {
    auto e = MetaEvent(metap);
    if (!e || e->type != GCEV_ALARM || !namep) return Fail(EGC_INVMETAEVENT, "Not an alarm event");
    tAlarmName = e->alarmName;
    *namep = tAlarmName.data();
    return Ok();
}

static int FillMeta(METAEVENT* m, const std::shared_ptr<Event>& e) {
    if (!m) return Fail(EGC_INVPARM, "Invalid parameter");
    std::memset(m, 0, sizeof *m);
    if (!e) return Fail(EGC_INVMETAEVENT, "No current event");
    m->magicno = 0x4D455441;
    m->flags = e->gc ? GCME_GC_EVENT : 0;
    m->evtdatap = e->data.empty() ? nullptr : e->data.data();
    m->evtlen = static_cast<long>(e->data.size());
    m->evtdev = e->dev;
    m->evttype = e->type;
    m->linedev = e->gc ? e->linedev : 0;
    m->crn = e->crn;
    m->usrattr = e->usrattr;
    m->cclibid = 0;
    m->rfu1 = static_cast<int>(e->handle);
    return Ok();
}

int gc_GetMetaEvent(METAEVENT* metap) { return FillMeta(metap, Current()->FindEvent(0)); }
int gc_GetMetaEventEx(METAEVENT* metap, unsigned long evthandle) {
    return FillMeta(metap, Current()->FindEvent(evthandle));
}

int gc_ResultInfo(METAEVENT* metap, GC_INFO* infop) {
    auto e = MetaEvent(metap);
    if (!e || !infop || !e->gc) return Fail(EGC_INVMETAEVENT, "Not a Global Call event");
    static thread_local std::string msg;
    msg = e->resultMsg.empty() ? ResultText(e->result) : e->resultMsg;
    infop->gcValue = e->result;
    infop->gcMsg = msg.c_str();
    infop->ccLibId = 0;
    infop->ccLibName = "GC_SIM_LIB";
    infop->ccValue = e->ccValue != 0 ? e->ccValue : e->result;
    infop->ccMsg = msg.c_str();
    infop->additionalInfo = "";
    return Ok();
}

int gc_ErrorInfo(GC_INFO* infop) {
    if (!infop) return GC_ERROR;
    infop->gcValue = tErr.gcValue;
    infop->gcMsg = tErr.gcMsg.c_str();
    infop->ccLibId = 0;
    infop->ccLibName = "GC_SIM_LIB";
    infop->ccValue = tErr.ccValue;
    infop->ccMsg = tErr.ccMsg.c_str();
    infop->additionalInfo = "";
    return GC_SUCCESS;
}

int gc_ErrorValue(int* gc_errorp, int* cclibidp, long* cclib_errorp) {
    if (gc_errorp) *gc_errorp = tErr.gcValue;
    if (cclibidp) *cclibidp = 0;
    if (cclib_errorp) *cclib_errorp = tErr.ccValue;
    return GC_SUCCESS;
}

int gc_ResultMsg(int, long value, const char** msgp) {
    static thread_local std::string msg;
    if (!msgp) return GC_ERROR;
    msg = value == 0 ? "Success" : ResultText(static_cast<int>(value));
    *msgp = msg.c_str();
    return GC_SUCCESS;
}

int gc_CRN2LineDev(CRN crn, LINEDEV* linedevp) {
    WITH_CRN("gc_CRN2LineDev");
    if (!linedevp) return Fail(EGC_INVPARM, "Invalid parameter");
    *linedevp = l->gcHandle;
    return Ok();
}

int gc_GetCRN(CRN* crnp, METAEVENT* metap) {
    if (!crnp || !metap) return Fail(EGC_INVPARM, "Invalid parameter");
    LOCKED();
    *crnp = metap->crn;
    if (s->NoCrnTaken(metap->linedev)) *crnp = 0;
    return Ok();
}

static void CopyOut(char* dst, const std::string& s) {
    size_t n = std::min<size_t>(s.size(), 127);
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}

int gc_GetANI(CRN crn, char* anibuf) {
    WITH_CRN("gc_GetANI");
    if (!anibuf) return Fail(EGC_INVPARM, "Invalid parameter");
    if (l->offer.ani.empty()) return Fail(EGC_UNSUPPORTED, "Calling number not available");
    CopyOut(anibuf, l->offer.ani);
    return Ok();
}

int gc_GetDNIS(CRN crn, char* dnisbuf) {
    WITH_CRN("gc_GetDNIS");
    if (!dnisbuf) return Fail(EGC_INVPARM, "Invalid parameter");
    CopyOut(dnisbuf, l->offer.dnis);
    return Ok();
}

int gc_GetCallInfo(CRN crn, int info_id, char* valuep) {
    WITH_CRN("gc_GetCallInfo");
    if (!valuep) return Fail(EGC_INVPARM, "Invalid parameter");
    valuep[0] = 0;
    bool inbound = l->call == CallState::InRinging || l->call == CallState::InConnected;
    switch (info_id) {
    case CONNECT_TYPE: {
        int t = l->call == CallState::OutConnected ? (l->current.how == Answer::Fax ? GCCT_FAX1 : GCCT_NA) : GCCT_NA;
        CopyOut(valuep, std::to_string(t));
        return Ok();
    }
    case CALLNAME:
        if (!inbound || l->offer.name.empty()) return Fail(EGC_UNSUPPORTED, "Calling name not available");
        CopyOut(valuep, l->offer.name);
        return Ok();
    case ORIGINATION_ADDRESS:
        if (inbound) {
            if (l->offer.ani.empty()) return Fail(EGC_UNSUPPORTED, "Calling party not available");
            CopyOut(valuep, l->offer.ani);
        } else {
            CopyOut(valuep, l->callingNum);
        }
        return Ok();
    case DESTINATION_ADDRESS: CopyOut(valuep, inbound ? l->offer.dnis : l->dialled); return Ok();
    default: return Fail(EGC_UNSUPPORTED, "Call information item not supported");
    }
}

int gc_CallAck(CRN crn, GC_CALLACK_BLK* callackp, unsigned long) {
    WITH_CRN("gc_CallAck");
    if (!callackp || callackp->type != GCACK_SERVICE_PROC) return Fail(EGC_INVPARM, "Invalid acknowledgement");
    if (l->gcState != GCST_OFFERED) return Fail(EGC_INVSTATE, "Invalid state");
    s->AfterSim(kStep, [s = s.get(), l, e = l->epoch] {
        if (l->epoch == e) s->PostGc(*l, GCEV_ACKCALL);
    });
    return Ok();
}

int gc_AcceptCall(CRN crn, int, unsigned long) {
    WITH_CRN("gc_AcceptCall");
    if (l->gcState != GCST_OFFERED) return Fail(EGC_INVSTATE, "Invalid state");
    l->gcState = GCST_ACCEPTED;
    s->AfterSim(kStep, [s = s.get(), l, e = l->epoch] {
        if (l->epoch != e || l->crn == 0) return;
        s->Far(l->name, "accepted");
        s->PostGc(*l, GCEV_ACCEPT);
    });
    return Ok();
}

int gc_AnswerCall(CRN crn, int, unsigned long) {
    WITH_CRN("gc_AnswerCall");
    if (l->gcState != GCST_OFFERED && l->gcState != GCST_ACCEPTED) return Fail(EGC_INVSTATE, "Invalid state");
    s->AfterSim(0.05, [s = s.get(), l, e = l->epoch] {
        if (l->epoch != e || l->crn == 0 || l->call != CallState::InRinging) return;
        l->gcState = GCST_CONNECTED;
        l->call = CallState::InConnected;
        ++l->epoch;
        s->Far(l->name, "connected", {{"direction", "inbound"}});
        s->PostGc(*l, GCEV_ANSWERED);
    });
    return Ok();
}

int gc_DropCall(CRN crn, int cause, unsigned long) {
    WITH_CRN("gc_DropCall");
    if (l->call != CallState::FarGone && l->call != CallState::None) {
        s->EndCallRecord(*l, "hungup");
        s->Far(l->name, "disconnected", {{"by", "board"}, {"cause", std::to_string(cause)}});
    }
    l->call = CallState::FarGone;
    ++l->epoch;
    s->CallEnded(*l);
    s->AfterSim(kStep, [s = s.get(), l, c = l->crn] {
        if (l->crn != c) return;
        l->gcState = GCST_IDLE;
        s->PostGc(*l, GCEV_DROPCALL);
    });
    return Ok();
}

int gc_ReleaseCallEx(CRN crn, unsigned long) {
    WITH_CRN("gc_ReleaseCallEx");
    if (l->gcState != GCST_IDLE && l->gcState != GCST_NULL)
        return Fail(EGC_INVSTATE, "Invalid state: the call must be dropped first");
    s->AfterSim(kStep, [s = s.get(), l, c = l->crn] {
        if (l->crn != c) return;
        s->PostGc(*l, GCEV_RELEASECALL);
        l->crn = 0;
        l->gcState = GCST_NULL;
        l->call = CallState::None;
        ++l->epoch;
        s->CallEnded(*l);
        s->DeliverOffer(*l);
    });
    return Ok();
}

int gc_MakeCall(LINEDEV linedev, CRN* crnp, const char* numberstr, GC_MAKECALL_BLK* makecallp, int timeout,
                unsigned long) {
    WITH_LINE("gc_MakeCall");
    if (!crnp || !numberstr) return Fail(EGC_INVPARM, "Invalid parameter");
    if (l->crn != 0 || l->call != CallState::None) return Fail(EGC_INVSTATE, "Invalid state: line busy");
    if (l->blocked || !l->inService) return Fail(EGC_INVSTATE, "Invalid state: line out of service");
    std::string number = numberstr;
    if (number.empty() && makecallp && makecallp->gclib) number = makecallp->gclib->destination.address;
    std::string presented = l->callingNum;
    const std::string block = SetupBlockOf(makecallp, presented);
    l->callingNum = presented;
    l->crn = s->nextCrn_++;
    *crnp = l->crn;
    l->gcState = GCST_DIALING;
    l->call = CallState::OutDialling;
    l->dialled = number;
    l->current = l->next.value_or(AnswerPlan{});
    l->next.reset();
    uint64_t epoch = ++l->epoch;
    s->AddCallRecord(*l, number, false, true);
    s->calls_.back().setupBlock = block;
    s->calls_.back().callingNumber = presented;
    s->Far(l->name, "dial", {{"digits", number}});
    s->GcMakeCallFlow(*l, epoch, timeout);
    return Ok();
}

int gc_SetCallingNum(LINEDEV linedev, const char* callingnum) {
    WITH_LINE("gc_SetCallingNum");
    l->callingNum = callingnum ? callingnum : "";
    return Ok();
}

int gc_BlindTransfer(CRN crn, const char* numberstr, GC_MAKECALL_BLK* makecallp, int, unsigned long) {
    WITH_CRN("gc_BlindTransfer");
    if (!numberstr) return Fail(EGC_INVPARM, "Invalid parameter");
    if (l->call != CallState::InConnected && l->call != CallState::OutConnected)
        return Fail(EGC_INVSTATE, "Invalid state: no connected call");
    std::string number = numberstr;
    CallRecord r;
    r.channel = l->name;
    r.number = number;
    r.digital = true;
    r.outcome = "transferred";
    r.time = s->Now();
    r.callingNumber = l->callingNum;
    r.setupBlock = SetupBlockOf(makecallp, r.callingNumber);
    s->calls_.push_back(r);
    s->Far(l->name, "dial", {{"digits", number}, {"transfer", "blind"}});
    s->AfterSim(0.5, [s = s.get(), l, c = l->crn] {
        if (l->crn != c) return;
        l->call = CallState::FarGone;
        l->gcState = GCST_IDLE;
        ++l->epoch;
        s->Far(l->name, "disconnected", {{"by", "board"}, {"reason", "transferred"}});
        s->CallEnded(*l);
        s->PostGc(*l, GCEV_BLINDTRANSFER);
    });
    return Ok();
}

int gc_GetCallState(CRN crn, int* statep) {
    WITH_CRN("gc_GetCallState");
    if (!statep) return Fail(EGC_INVPARM, "Invalid parameter");
    *statep = l->gcState;
    return Ok();
}

int gc_AttachResource(LINEDEV linedev, int resourceh, void*, void*, int resourcetype, unsigned long mode) {
    WITH_LINE("gc_AttachResource");
    Dev* d = s->DevOf(resourceh);
    if (resourcetype != GC_VOICEDEVICE || !d || d->kind != Kind::Voice) return Fail(EGC_INVPARM, "Invalid resource");
    l->voice = d->idx;
    Voice& v = s->voices_[static_cast<size_t>(d->idx)];
    v.listen = l->txSlot;
    l->listen = v.txSlot;
    if (mode & EV_ASYNC) s->AfterSim(kStep, [s = s.get(), l] { s->PostGc(*l, GCEV_ATTACH); });
    return Ok();
}

int gc_Extension(int, LINEDEV target_id, unsigned char ext_id, GC_PARM_BLKP, GC_PARM_BLKP* retblkp, unsigned long) {
    LOCKED();
    Board* b = nullptr;
    if (!s->GcLineOf(target_id, &b) && !b && !s->DevOf(static_cast<int>(target_id)))
        return Fail(EGC_INVLINEDEV, "Invalid line device");
    if (ext_id != GCIS_EXID_GETDCHANSTATE) return Fail(EGC_UNSUPPORTED, "Extension not supported");
    if (retblkp) {
        auto* blk = static_cast<GC_PARM_BLK*>(std::calloc(1, sizeof(GC_PARM_BLK) + 4));
        *retblkp = blk;
    }
    return Ok();
}

void gc_util_delete_parm_blk(GC_PARM_BLKP parm_blk) { std::free(parm_blk); }

int gc_StartTrace(LINEDEV linedev, const char* tracefilename) {
    LOCKED();
    Board* b = nullptr;
    if (!s->GcLineOf(linedev, &b) && !b) return Fail(EGC_INVLINEDEV, "Invalid line device");
    if (tracefilename) {
        std::ofstream f(tracefilename, std::ios::app);
        f << "trace started\r\n";
    }
    return Ok();
}

int gc_StopTrace(LINEDEV linedev) {
    LOCKED();
    Board* b = nullptr;
    if (!s->GcLineOf(linedev, &b) && !b) return Fail(EGC_INVLINEDEV, "Invalid line device");
    return Ok();
}

} // extern "C"
