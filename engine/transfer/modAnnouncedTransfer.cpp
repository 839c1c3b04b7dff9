/*
 * Asks the called party to accept a transferred call and carries out the answer. One handler works
 * on the caller's own line; the other works on a second, outgoing line and reports to the caller's
 * line by calling its handler directly. In both, a key does not act at once: the answer is stored
 * in sXferDialResult_SuccOrFail, the prompt is stopped, and the PLAY_FINISHED that follows reads
 * the stored answer and moves the call on. A PLAY_FINISHED without an answer leads to the replay
 * step, on the caller's own line until its give-up time has passed.
 */
#include "transfer/modAnnouncedTransfer.h"

#include <optional>

#include "dispatch/modDefaultHandlers.h"
#include "dispatch/modPaths.h"
#include "dispatch/modRunModule.h"
#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "line/ProcGuard.h"
#include "modules/modPlay.h"
#include "modules/modSayNumbers.h"
#include "transfer/XferCommon.h"
#include "transfer/modDialAndConference.h"
#include "transfer/modHookFlashTransfer.h"
#include <engine/HvEngine.h>
#include <vbrt/Strings.h>

namespace engine {

using callflow::N;
using callflow::Same;

namespace {

// Marks for an answer that is stored but not yet carried out. Any other content of
// sXferDialResult_SuccOrFail counts as no answer, so a value left from an earlier attempt must not
// be one of these two.
constexpr const char* kGoAhead = "XferToGoAhead";
constexpr const char* kAborted = "XferToBeAborted";

void PlayWhoIsCalling(LineContext& c, const std::string& callerNumber) {
    PlaySoundStartNumbers(c, "TsfrCallFrom.wav", callerNumber, "TsfrAskAccept.wav", "Digits");
}

// The answer is acted on once the prompt has stopped and a moment passed.
void AnswerGiven(LineContext& c, float seconds) {
    c.SetTimer(seconds, ev::PLAY_FINISHED);
    c.StopPlay();
}

bool CalledPartyGone(const LineEvent& ev) {
    // Names are matched by their beginning, so "DISCONNECT" also covers "DISCONNECTED".
    return ev.code == ev::REMOTEPARTY_DISCONNECT || callflow::StartsWith(ev.name, "BUSY") ||
        callflow::StartsWith(ev.name, "DISCONNECT") || callflow::StartsWith(ev.name, "DE_LCOF");
}

} // namespace

// The steps are tried in order and the module's own paths come first: a module with a path for
// "BUSY" takes it before the built-in busy step is reached. Events that no step finishes end in
// LsDefaultHandlers.
void LsXfer_4_PlayAnn(LineContext& c, const LineEvent& ev) {
    ProcGuard g("LsXfer_4_PlayAnn");
    g.Run(
        [&] {
            TraceEventFormA(c, "      LsXfer_4_PlayAnn : ", ev);
            if (IsUnawaitedCallProgress(c, ev)) return;
            g.At();
            // Names of one character or none are not looked up as path triggers; such an event
            // goes straight on to the key test and the steps after it.
            if (ev.name.size() > 1) {
                std::string scriptWord, moduleWord;
                if (const std::int16_t next = PathForWord(c, ev.name, scriptWord, moduleWord)) {
                    StoreTitleRv(c, ev.name);
                    RunModule(c, next, scriptWord, moduleWord);
                    return;
                }
            }
            g.At();
            if (ev::IsKey(ev.code)) {
                const std::string key(1, static_cast<char>(ev.code));
                StoreTitleRv(c, vbrt::Trim(key));
                // "1" accepts and every other key refuses. A refusal also sets its result and path
                // word here, since the PLAY_FINISHED step sees nothing but the aborted mark.
                if (key == "1") {
                    c.line.sXferDialResult_SuccOrFail = kGoAhead;
                } else {
                    c.line.sXferDialResult_SuccOrFail = kAborted;
                    c.line.sXferCallProgResult = "rejected";
                    SetPathWords(c.line, "rejected", "", "", 0);
                }
                AnswerGiven(c, 0.5f);
                return;
            }
            g.At();
            // Reached when a prompt has run out and also through the timer of AnswerGiven. The
            // stored answer is tested before the give-up time, so a key pressed just before the
            // limit still counts.
            if (ev.code == ev::PLAY_FINISHED) {
                const std::int16_t type = XferTypeOf(c.e, c.line);
                if (c.line.sXferDialResult_SuccOrFail == kGoAhead) {
                    const bool threeWay = type == XT_3WAY_ANNOUNCED;
                    // Type 23 goes to XFER_5A with the conference accept code, type 13 to XFER_5B
                    // with the transfer accept code. The state is changed before the dial, so that
                    // events of the dial meet the next state.
                    c.line.iState = threeWay ? st::XFER_5A : st::XFER_5B;
                    const std::string& code = threeWay ? c.e.ini.strIni_Pbx_Conference_AnnounceAccept
                                                       : c.e.ini.strIni_Pbx_Transfer_AnnounceAccept;
                    c.e.TraceLog(5, c.lineId, "      dial [" + code + "] from LsXfer_4_PlayAnn");
                    XferDial(c, code);
                } else if (c.line.sXferDialResult_SuccOrFail == kAborted) {
                    c.line.iState = st::XFER_5B;
                    Xfer_DialCmdCode_RetreiveOriginalCall(c);
                } else if (XferMonotonicMs() > c.line.lXferGiveUpTick) {
                    c.e.TraceLog(4, c.lineId, "xfer  timed out awaiting for response from call recipient");
                    SetPathWords(c.line, "timeout", "", "", 0);
                    c.line.iState = st::XFER_5B;
                    Xfer_DialCmdCode_RetreiveOriginalCall(c);
                } else {
                    // The replay runs at once as a nested call, not through a timer. Its event
                    // name is longer than one character, so it passes the path lookup first like
                    // any other event.
                    LsXfer_4_PlayAnn(c, EventFor(c.lineId, ev::TIMEOUT_REPLAYMSG, "EV_TIMEOUT_REPLAYMSG"));
                }
                return;
            }
            g.At();
            if (ev.code == ev::TIMEOUT_REPLAYMSG) {
                ++c.line.iReplayCount;
                std::int16_t module = c.line.iHvmIdx;
                const auto* m = XferModule(c.e, c.line);
                // Entry 3 of strPlayFile is the module's own announcement; when it is empty, the
                // standard prompts around the caller's number are played.
                if (m && !m->strPlayFile[3].empty())
                    PrepareAndPlayWavAndTts(c, module, 3, true, "");
                else
                    PlayWhoIsCalling(c, c.line.strCallerIdNbr);
            }
            g.At();
            if (ev.code == ev::TIMEOUT_GOTOMODULE) {
                std::string scriptWord, moduleWord;
                const std::int16_t next = FindNextHvm_Timeout(c, scriptWord, moduleWord);
                if (next > 0) {
                    RunModule(c, next, scriptWord, moduleWord);
                    return;
                }
            }
            g.At();
            // These names must match as whole words, in contrast to CalledPartyGone. The attempt
            // takes the same aborted route as a refusal, so the original call is fetched back in
            // the PLAY_FINISHED step.
            if (Same(ev.name, "BUSY") || Same(ev.name, "DISCONNECTED") || ev.code == ev::REMOTEPARTY_DISCONNECT) {
                c.line.sXferCallProgResult = ev.name;
                c.line.sXferConnectType.clear();
                SetPathWords(c.line, ev.name, "busy", "disconnected", 0);
                c.line.sXferDialResult_SuccOrFail = kAborted;
                AnswerGiven(c, 0.5f);
                return;
            }
            g.At();
            if (ev.code == ev::TIMEOUT_ANNOUNCED_TRANSFER_ATTEMPT_TOOK_TOO_LONG) {
                c.line.sXferCallProgResult = "timeout";
                c.line.sXferConnectType.clear();
                SetPathWords(c.line, "timeout", "", "", 0);
                c.line.sXferDialResult_SuccOrFail = kAborted;
                AnswerGiven(c, 0.5f);
            }
            g.At();
            LsDefaultHandlers(c, ev);
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "in " + g.Name() + " Module ScriptRuns on line " + g.LineText() + ", " + err);
        });
}

namespace {

// One event on the announcing second leg: what the steps read (the caller's
// line and module, the trigger key of the signal message) and the steps.
struct AnnouncingLeg {
    // The fields are initialised in the order they are declared and the later ones read the
    // earlier ones: line needs c, caller needs line, and callerLeg, m, options and trigger follow
    // from there. Moving one up would make it read something not yet set. The object lives for a
    // single event; what must last is kept on the line.
    LineContext& c;
    const LineEvent& ev;
    ProcGuard& g;
    HvEngine& e = c.e;
    LineState& line = c.line;
    const std::int32_t caller = LinkedLeg(e, line, c.lineId);
    // The caller's line, resolved once; none when the legs do not name each
    // other.
    std::optional<LineContext> callerLeg = caller > 0 ? std::make_optional<LineContext>(e, e.lineState[caller], caller)
                                                      : std::nullopt;
    const LineState* callerLine = callerLeg ? &callerLeg->line : nullptr;
    // This is the module of the caller's line, not of this one. Without a linked caller it is
    // null, and then the options are empty, there is no trigger and the transfer type counts as 0.
    const hvcommon::ScriptStore::Module* m = callerLine ? XferModule(e, *callerLine) : nullptr;
    const std::string options = m ? m->strPlayFile[4] : std::string();
    const bool hasTrigger = callflow::Find(options, "<AnnMsgTrigger><dtmf>") > 0;
    // Options holding "<AnnMsgTrigger><dtmf>5</dtmf>" give the trigger "5". If the closing tag is
    // missing, hasTrigger is true but the trigger stays empty.
    const std::string trigger = hasTrigger ? TextBetween(options, "<dtmf>", "</dtmf>") : std::string();
    const std::string callerNumber = callerLine ? callerLine->strCallerIdNbr : std::string();

    AnnouncingLeg(LineContext& context, const LineEvent& event, ProcGuard& guard) : c(context), ev(event), g(guard) {}

    bool HasSignalMessage() const { return m && !m->strPlayFile[3].empty(); }

    // The outgoing leg tells the caller's line what the called party said.
    void ReportToCallerLine(const char* name) {
        // The caller's handler runs inside this call, before the next statement here. The event
        // has code 0, so its name alone tells the outcome.
        if (callerLeg) LsXfer_6_dc_WaitOutcomeOutgoingCall_InLeg(*callerLeg, EventFor(callerLeg->lineId, 0, name));
    }

    // The module's message with the caller's line's values.
    void PlaySignalMessage(bool flag) {
        // While this is 1, Key ignores what is pressed; PlayFinished sets it back to 0. Without a
        // trigger the flag stays off, so the called party can answer during the message.
        if (flag) line.iSignalMsgPlaying = 1;
        std::string text = m ? m->strPlayFile[3] : std::string();
        if (callerLeg) text = callerLeg->Substitute(text);
        std::int16_t none = -1;
        PrepareAndPlayWavAndTts(c, none, 3, true, text);
    }

    // The called party's key: the trigger plays the signal message (or who
    // is calling); 1 accepts, "a" is ignored, any other declines.
    void Key() {
        if (line.iSignalMsgPlaying == 1) {
            e.TraceLog(3, c.lineId, "      ignore dtmfs while playing signal msg.");
            return;
        }
        const std::string key(1, static_cast<char>(ev.code));
        // Each key that is not ignored is kept, even before the message is due, because
        // ReplayMessage searches this collection for the trigger.
        line.strDialoutReceivedDtmfsAfterDialing += key;
        if (hasTrigger) {
            e.TraceLog(3, c.lineId, "      <AnnMsgTrigger><dtmf> is [" + trigger + "]");
            // The trigger is tested before the answer keys. With trigger "5", a 5 plays the
            // message, a 1 accepts and a 7 declines.
            if (Same(key, trigger)) {
                if (HasSignalMessage())
                    PlaySignalMessage(true);
                else
                    PlayWhoIsCalling(c, callerNumber);
                return;
            }
            e.TraceLog(3, c.lineId, "      this dtmf is not the AnnMsgTrigger.");
        }
        if (key == "1") {
            line.sXferDialResult_SuccOrFail = kGoAhead;
        } else if (Same(key, "a")) {
            return;
        } else {
            line.sXferDialResult_SuccOrFail = kAborted;
            line.sXferCallProgResult = "rejected";
        }
        AnswerGiven(c, 0.1f);
    }

    // A play ended: a monitored transfer or an accepted one completes the
    // conference, a declined one is reported and hung up, else the message
    // plays again.
    void PlayFinished() {
        const std::int16_t type = m ? m->iXferType : std::int16_t{0};
        line.iSignalMsgPlaying = 0;
        // Monitored types come first because they need no acceptance: the end of the message
        // itself completes the conference, whatever answer is stored.
        if (IsMonitoredType(type)) {
            e.TraceLog(3, c.lineId, "      Signal message play complete. Complete conference now.");
            // The state must be set before the report, since the caller's handler runs at once and
            // should find this leg already connected through.
            line.iState = st::XFER_8_WAIT_END_CALL_OUT_LEG;
            ReportToCallerLine("XFER_ANN_ACCEPTED");
        } else if (line.sXferDialResult_SuccOrFail == kGoAhead) {
            line.iState = st::XFER_8_WAIT_END_CALL_OUT_LEG;
            ReportToCallerLine("XFER_ANN_ACCEPTED");
        } else if (line.sXferDialResult_SuccOrFail == kAborted) {
            // The link is cut first, so the caller's line no longer counts this leg as its partner
            // while it handles the refusal. The report still arrives because callerLeg was
            // resolved when this object was built. The hangup comes last.
            line.iConferenceOtherLegLid = -1;
            ReportToCallerLine("XFER_ANN_DECLINED");
            c.Hangup("LsXfer_4_PlayAnn_DC_OutLeg 1");
        } else {
            LsXfer_4_PlayAnn_DC_OutLeg(c, EventFor(c.lineId, ev::TIMEOUT_REPLAYMSG, "EV_TIMEOUT_REPLAYMSG"));
        }
    }

    // The message is due (again): the signal message once its trigger came
    // (or at once without one), else who is calling.
    void ReplayMessage() {
        if (!HasSignalMessage()) {
            PlayWhoIsCalling(c, callerNumber);
            return;
        }
        if (!hasTrigger) {
            e.TraceLog(2, c.lineId, "      play signal msg as trigger not specified.");
            PlaySignalMessage(false);
            return;
        }
        e.TraceLog(3, c.lineId,
                   "      <AnnMsgTrigger><dtmf> is [" + trigger +
                       "], strDialoutReceivedDtmfsAfterDialing=" + line.strDialoutReceivedDtmfsAfterDialing);
        // The trigger may have been pressed before the message was due, and may span several keys:
        // "12" is found in a collected "3124". An empty trigger counts as not yet given.
        if (!trigger.empty() && callflow::Find(line.strDialoutReceivedDtmfsAfterDialing, trigger) > 0) {
            e.TraceLog(2, c.lineId, "      trigger was suplied already, play signal msg.");
            PlaySignalMessage(true);
        } else {
            // Nothing is played here; the leg stays quiet until Key receives the trigger.
            e.TraceLog(2, c.lineId, "      wait till trigger as opt=[" + options + "]");
        }
    }

    void Handle() {
        e.TraceLog(3, c.lineId,
                   "      LsXfer_4_PlayAnn_DC_OutLeg : iConferenceOtherLegLid=" + N(line.iConferenceOtherLegLid) +
                       " iModuleIdx_InLeg=" + N(callerLine ? callerLine->iHvmIdx : 0) + ", opt=[" + options + "]");
        g.At();
        if (ev::IsKey(ev.code)) return Key();
        g.At();
        if (ev.code == ev::PLAY_FINISHED) return PlayFinished();
        g.At();
        if (ev.code == ev::TIMEOUT_REPLAYMSG) return ReplayMessage();
        g.At();
        // Tested after keys, ended plays and replays. The link is cut before the report, as for a
        // refusal, and the caller's line is told the same "declined" outcome.
        if (CalledPartyGone(ev)) {
            line.iConferenceOtherLegLid = -1;
            ReportToCallerLine("XFER_ANN_DECLINED");
            c.Hangup("LsXfer_4_PlayAnn_DC_OutLeg 2");
            return;
        }
        g.At();
        LsDefaultHandlers(c, ev);
    }
};

} // namespace

void LsXfer_4_PlayAnn_DC_OutLeg(LineContext& c, const LineEvent& ev) {
    ProcGuard g("LsXfer_4_PlayAnn_DC_OutLeg");
    g.Run(
        [&] {
            TraceEventFormA(c, "      LsXfer_4_PlayAnn_DC_OutLeg : ", ev);
            // Built inside the guarded body, so that an error while its fields look up the
            // caller's line and module is logged too.
            AnnouncingLeg(c, ev, g).Handle();
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "in " + g.Name() + " Module ScriptRuns on line " + g.LineText() + ", " + err);
        });
}

} // namespace engine
