#include "voicemail/modVmLinkMembers.h"

#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"
#include "voicemail/VmailLib.h"
#include "voicemail/modVmForward.h"
#include "voicemail/modVmHousekeeping.h"
#include <filesystem>
#include <hvcommon/HvEvents.h>
#include <hvcommon/VmTagText.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>

namespace engine {

namespace {

using callflow::N;
using callflow::Same;

hvcommon::VmBoxList& Boxes(HvEngine& e) { return Voicemail(e).boxes; }

// The first slot whose id equals the text exactly; -1 when none (and for an
// empty id, which would name a free slot).
std::int32_t ExactSlot(HvEngine& e, const std::string& id) {
    if (id.empty()) return -1;
    const auto& boxes = Boxes(e).VmbLoadArray;
    for (std::size_t s = 1; s < boxes.size(); ++s)
        if (boxes[s].Id == id) return static_cast<std::int32_t>(s);
    return -1;
}

enum class Field { None, Text, Int16, Int32 };

struct Setting {
    Field kind = Field::None;
    std::string* text = nullptr;
    std::int16_t* i16 = nullptr;
    std::int32_t* i32 = nullptr;
};

Setting SettingOf(hvcommon::VmbRecord& b, const std::string& tag) {
    const std::string t = vbrt::LCase(tag);
    auto text = [](std::string& f) { return Setting{Field::Text, &f, nullptr, nullptr}; };
    if (t == "pin") return text(b.Pin);
    if (t == "name") return text(b.Name);
    if (t == "description") return text(b.Description);
    if (t == "phoneforward") return text(b.PhoneForward);
    if (t == "pagernumber") return text(b.PagerNumber);
    if (t == "pagermessage") return text(b.PagerMessage);
    if (t == "emailforward") return text(b.EmailForward);
    if (t == "onreceive") return text(b.OnReceive);
    if (t == "groups") return text(b.Groups);
    if (t == "copyto") return text(b.CopyTo);
    if (t == "ftpupload") return {Field::Int16, nullptr, &b.FtpUpload, nullptr};
    if (t == "deleteafterforward") return {Field::Int16, nullptr, &b.DeleteAfterForward, nullptr};
    if (t == "msglenmin") return {Field::Int32, nullptr, nullptr, &b.MsgLenMin};
    if (t == "msglenmax") return {Field::Int32, nullptr, nullptr, &b.MsgLenMax};
    if (t == "vmbmaxsize") return {Field::Int32, nullptr, nullptr, &b.VmbMaxSize};
    return {};
}

// A text value that the box's line could not hold as it stands: a line break
// would split the box over two lines, an element's close tag would end it.
bool BreaksTheLine(const std::string& value, const std::string& tag) {
    if (value.find_first_of("\r\n") != std::string::npos) return true;
    return callflow::Find(value, "</" + tag + ">") > 0 || callflow::Find(value, "</VoicemailBox>") > 0;
}

void MemberError(HvEngine& e, std::int32_t lineId, const char* member, const ProcGuard& g, const std::string& err) {
    e.TraceLogError(lineId,
                    std::string("in ") + member + " Class Module CommandLink on line " + g.LineText() + ", " + err);
}

} // namespace

std::string Vm_VmbConfig_Get(HvEngine& e, const std::string& boxId, const std::string& tag) {
    e.TraceLog(1, 0, "cl    Vm_VmbConfig_Get " + boxId + ", " + tag);
    const std::int32_t slot = ExactSlot(e, boxId);
    if (slot < 0) return "";
    return hvcommon::GetTextBetween(Boxes(e).VmbLoadArray[static_cast<std::size_t>(slot)].XmlText, "<" + tag + ">",
                                    "</" + tag + ">");
}

void replace_XmlValue(HvEngine& e, std::int32_t slot, const std::string& tag1, const std::string& tag2,
                      const std::string& oldValue, const std::string& newValue) {
    auto& boxes = Boxes(e).VmbLoadArray;
    if (slot < 0 || static_cast<std::size_t>(slot) >= boxes.size()) throw vbrt::VbError(vbrt::errSubscript);
    std::string& xml = boxes[static_cast<std::size_t>(slot)].XmlText;
    const std::string find = tag1 + oldValue + tag2;
    const std::int32_t p = callflow::Find(xml, find);
    if (p > 0) xml.replace(static_cast<std::size_t>(p - 1), find.size(), tag1 + vbrt::Trim(newValue) + tag2);
}

std::string Vm_VmbConfig_Set(HvEngine& e, const std::string& boxId, const std::string& tag,
                             const std::string& newValue) {
    e.TraceLog(1, 0, "cl    Vm_VmbConfig_Set " + boxId + ", " + tag);
    ProcGuard g("Vm_VmbConfig_Set");
    return g.Run(
        [&]() -> std::string {
            g.At();
            // Another program's change since the last load is taken in first,
            // so that this save does not throw it away.
            VmBoxListReloadIfChanged(e);
            const std::int32_t slot = ExactSlot(e, boxId);
            if (slot < 0) return "";
            hvcommon::VmbRecord& box = Boxes(e).VmbLoadArray[static_cast<std::size_t>(slot)];
            const Setting s = SettingOf(box, tag);
            if (s.kind == Field::None) {
                e.TraceLog(2, 0, "cl    Vm_VmbConfig_Set specified unknown VMB property:" + tag);
                return "Unknown VMB propeerty";
            }
            g.At();
            // The value is converted and checked before anything changes.
            std::string current;
            std::int32_t number = 0;
            if (s.kind == Field::Text) {
                if (BreaksTheLine(newValue, tag))
                    throw vbrt::VbError(vbrt::errInvalidCall,
                                        "the value holds a line break or a close tag of the box list");
                current = *s.text;
            } else {
                number = vbrt::CLng(vbrt::Trim(newValue));
                if (s.kind == Field::Int16 && (number < INT16_MIN || number > INT16_MAX))
                    throw vbrt::VbError(vbrt::errOverflow);
                current = N(s.kind == Field::Int16 ? *s.i16 : *s.i32);
            }
            g.At();
            replace_XmlValue(e, slot, "<" + tag + ">", "</" + tag + ">", current, newValue);
            if (s.kind == Field::Text)
                *s.text = newValue;
            else if (s.kind == Field::Int16)
                *s.i16 = static_cast<std::int16_t>(number);
            else
                *s.i32 = number;
            g.At();
            VmbLoadArraySaveXML(e);
            return "";
        },
        [&](const std::string& err) {
            MemberError(e, 0, "Vm_VmbConfig_Set", g, err);
            return std::string();
        });
}

std::string Vm_DistListConfig_Get(HvEngine& e, const std::string& listId, const std::string& tag) {
    e.TraceLog(1, 0, "cl    Vm_DistListConfig_Get " + listId + ", " + tag);
    const std::int32_t slot = listId.empty() ? -1 : Boxes(e).DistListFind(listId);
    if (slot < 0) {
        e.TraceLog(1, 0, "cl    Vm_DistListConfig_Get list " + listId + " not found.");
        return "";
    }
    const std::string members = Boxes(e).DistListArray[static_cast<std::size_t>(slot)].Members;
    e.TraceLog(1, 0, "cl    Vm_DistListConfig_Get " + listId + ", " + tag + " => [" + members + "]");
    return members;
}

std::string Vm_DistListConfig_Set(HvEngine& e, const std::string& listId, const std::string& tag,
                                  const std::string& newValue) {
    e.TraceLog(1, 0, "cl    Vm_DistListConfig_Set " + listId + ", " + tag);
    VmBoxListReloadIfChanged(e);
    const std::int32_t slot = listId.empty() ? -1 : Boxes(e).DistListFind(listId);
    if (slot < 0) {
        e.TraceLog(1, 0, "cl    Vm_DistListConfig_Set list " + listId + " not found.");
        return "";
    }
    if (newValue.find_first_of("\r\n") != std::string::npos || callflow::Find(newValue, "</") > 0) {
        e.TraceLogError(0,
                        "in Vm_DistListConfig_Set Class Module CommandLink: the members hold a line break or a "
                        "close tag of the box list; nothing changed");
        return "";
    }
    Boxes(e).DistListArray[static_cast<std::size_t>(slot)].Members = newValue;
    // Saved at once: a change kept only in memory would be lost at the next
    // reload of the file.
    VmbLoadArraySaveXML(e);
    e.TraceLog(1, 0, "cl    Vm_DistListConfig_Set ok");
    return "";
}

void Vm_Event(HvEngine& e, std::int32_t lineId, const std::string& event, const std::string& boxId,
              const std::string& p1, const std::string& p2, const std::string& p3) {
    e.TraceLog(5, lineId,
               "cl    Vm_Event " + N(lineId) + ", " + event + ", " + boxId + ", " + p1 + ", " + p2 + ", " + p3);
    ProcGuard g("Vm_Event");
    g.Run(
        [&] {
            g.At();
            const std::string onTrigger = e.settings.GetIniString("PBX", "MsgLampOnTrigger");
            const std::string offTrigger = e.settings.GetIniString("PBX", "MsgLampOffTrigger");
            const std::string ev = vbrt::UCase(event);
            auto boxRecord = [&]() -> hvcommon::VmbRecord& {
                const std::int32_t slot = VmbFindBox(e, boxId);
                if (slot < 0) throw vbrt::VbError(vbrt::errSubscript);
                return Boxes(e).VmbLoadArray[static_cast<std::size_t>(slot)];
            };
            auto offRule = [&](const char* word) {
                if (vbrt::UCase(offTrigger) == word)
                    VmMsgLamp_Off(e, lineId, boxId);
                else
                    e.TraceLog(3, lineId, "vm    MsgLamp control set to [" + offTrigger + "]");
            };
            if (ev == "FORWARD") {
                if (p1.empty()) {
                    e.TraceLog(5, lineId, "cl    Vm_ForwardMsg file not specified, aborting forwarding");
                    return;
                }
                if (!callflow::IsFile(p1)) {
                    e.TraceLog(5, lineId, "cl    Vm_ForwardMsg file not found:[" + p1 + "], aborting forwarding");
                    return;
                }
                g.At();
                if (lineId < 0 || lineId > kMaxLineId) throw vbrt::VbError(vbrt::errSubscript);
                LineContext call(e, e.lineState[lineId], lineId);
                if (call.line.iIvrDev <= 0) throw vbrt::VbError(vbrt::errSubscript);
                std::error_code ec;
                const auto bytes = std::filesystem::file_size(hvcommon::ToFsPath(p1), ec);
                const double perSecond = e.strApiMode == "DIALOGIC" ? 11025.0 : 16000.0;
                const double length = vbrt::roundHalfEven(static_cast<double>(ec ? 0 : bytes) / perSecond);
                const auto recStart =
                    static_cast<std::int32_t>(vbrt::roundHalfEven(hvcommon::Clock::SecondsSinceMidnight() - length));
                g.At();
                const bool discarded =
                    VmbForwardNewMsg(call, {.boxId = boxId, .file = p1, .recStart = recStart, .note = p2});
                g.At();
                if (!discarded && boxRecord().DeleteAfterForward == 0) {
                    hvcommon::DoEvents();
                    Vm_Event(e, lineId, "MSG_NEW", boxId, "", "", "");
                }
            } else if (ev == "MSG_NEW") {
                const std::string rule = vbrt::UCase(onTrigger);
                if (rule == "ALLNEW") {
                    VmMsgLamp_On(e, lineId, boxId);
                } else if (rule == "FIRSTNEW") {
                    if (!Same(boxRecord().MsgLampState, "ON"))
                        VmMsgLamp_On(e, lineId, boxId);
                    else
                        e.TraceLog(3, lineId, "vm    MsgLamp already on for VMB [" + boxId + "]");
                } else if (rule == "DISABLE") {
                    e.TraceLog(3, lineId, "vm    MsgLamp control set to [" + onTrigger + "]");
                } else {
                    e.TraceLog(3, lineId,
                               "vm    MsgLamp control sHvIniPbx_MsgLampOnTrigger not set bu user. Assuming DISABLE.");
                }
            } else if (ev == "MSG_NONEWMSGS") {
                offRule("NONEWMSGS");
            } else if (ev == "MSG_NOSAVEDMSGS") {
            } else if (ev == "LOGIN") {
                offRule("ONLOGIN");
            } else if (ev == "LOGOUT") {
                offRule("ONLOGOUT");
            } else {
                e.TraceLogError(lineId, "vm    Vm_Event unknown: [" + event + "]");
            }
        },
        [&](const std::string& err) { MemberError(e, lineId, "Vm_Event", g, err); });
}

std::string Vm_PinCheck(HvEngine& e, std::int32_t lineId, const std::string& boxId, const std::string& pin) {
    VoicemailState& vm = Voicemail(e);
    VmPinTries& tries = vm.pinTries[vbrt::UCase(boxId)];
    const double now = hvcommon::Clock::Now();
    std::string result;
    if (tries.lockedUntil > now) {
        result = "LOCKED";
    } else {
        if (tries.lockedUntil != 0) {
            tries.lockedUntil = 0;
            tries.failures = 0;
        }
        const std::int32_t slot = VmbFindBox(e, boxId);
        const bool right = slot >= 0 && Boxes(e).VmbLoadArray[static_cast<std::size_t>(slot)].Pin == pin;
        if (right) {
            tries.failures = 0;
            result = "OK";
        } else if (++tries.failures >= vm.iPinMaxTries) {
            tries.lockedUntil = now + vm.lPinLockMinutes / 1440.0;
            e.TraceLogError(lineId,
                            "vm    VMB [" + boxId + "] locked for " + N(vm.lPinLockMinutes) + " minutes after " +
                                N(tries.failures) + " wrong PINs");
            result = "LOCKED";
        } else {
            result = "WRONG";
        }
    }
    e.TraceLog(3, lineId, "cl    Vm_PinCheck " + boxId + " => " + result);
    return result;
}

} // namespace engine
