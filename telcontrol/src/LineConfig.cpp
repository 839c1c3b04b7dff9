#include "LineConfig.h"

#include <fstream>
#include <mutex>
#include <sys/stat.h>

#include <expat.h>

#include <hvbase/Paths.h>
#include <voiceboard/board.h>

#include "BoardCall.h"
#include "BoardConfig.h"
#include "ConfigWords.h"
#include "LineRecords.h"
#include "SetupBlocks.h"
#include "Tones.h"
#include "TraceLog.h"

namespace zktel {

namespace {

// The leaf elements of a Tone, in the order of the parser's tone buffers.
const char* const kToneLeaves[12] = {"ID",    "Freq1", "Freq1Dev", "Freq2", "Freq2Dev",     "On",
                                     "OnDev", "Off",   "OffDev",   "Count", "DisableFlags", "EnableFlags"};
const char* const kRuleLeaves[4] = {"key", "value", "event", "action"};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameWordNoCase(text.substr(0, prefix.size()), prefix);
}

struct TsfStatus {
    int code;
    const char* name;
    const char* text;
};
const TsfStatus kTsfStatus[] = {
    {EDX_SYSTEM, "EDX_SYSTEM", "General system error loading PBXpert.DLL"},
    {EDX_BADREGVALUE, "EDX_BADREGVALUE", "Cannot find PBXpert registry entry"},
    {EDX_BADTSFFILE, "EDX_BADTSFFILE", "Downloadable filename in registry invalid or does not exist"},
    {EDX_BADTSFDATA, "EDX_BADTSFDATA", "Downloadable TSF file does not contain valid consolidated data"},
    {EDX_FEATUREDISABLED, "EDX_FEATUREDISABLED", "TSF feature is disabled in Configuration Manager Advanced Options"},
};

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char**) {
    static_cast<LineConfigParser*>(user)->StartElement(name);
}
void XMLCALL OnEnd(void* user, const XML_Char* name) { static_cast<LineConfigParser*>(user)->EndElement(name); }
void XMLCALL OnCharData(void* user, const XML_Char* text, int length) {
    static_cast<LineConfigParser*>(user)->CharData(text, length);
}
void XMLCALL OnProcessingInstruction(void*, const XML_Char*, const XML_Char*) {}
void XMLCALL OnDefault(void*, const XML_Char*, int) {}

// The file's text: at most the parser's limit, up to its first zero byte; "" when it cannot be read.
std::string ReadConfigText(TraceLog& log, const std::string& path, int linedev) {
    if (path.empty()) {
        log.MsgLine(linedev, "ERROR sConfigLine_Filename not set");
        return "";
    }
    const std::string fsPath = hvbase::ToFsPath(path);
    struct stat st {};
    std::ifstream in;
    if (::stat(fsPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) in.open(fsPath, std::ios::binary);
    if (!in.is_open()) {
        log.Msg(Fmt("init  config line file not found [%s]", path.c_str()));
        return "";
    }
    std::string text(LineConfigParser::kMaxFileBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return std::string(text.c_str());
}

} // namespace

LineConfigParser::LineConfigParser(TraceLog& log, LineInfo& record, int chdev, bool tonesFromFile)
    : log_(log), record_(record), chdev_(chdev), linedev_(record.linedev.load()), tonesFromFile_(tonesFromFile) {}

int LineConfigParser::Parse(std::string_view text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        log_.MsgLine(linedev_, "xml   parse error at line 0:no parser");
        return -1;
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    log_.MsgLevel(8, -1, "      XML_SetCharacterDataHandler call");
    XML_SetCharacterDataHandler(parser, OnCharData);
    log_.MsgLevel(8, -1, "      XML_SetProcessingInstructionHandler call");
    XML_SetProcessingInstructionHandler(parser, OnProcessingInstruction);
    log_.MsgLevel(8, -1, "      XML_SetDefaultHandler call");
    XML_SetDefaultHandler(parser, OnDefault);
    path_.clear();
    target_ = nullptr;
    log_.MsgLevel(8, -1, Fmt("      XML_Parse call p=%p", static_cast<void*>(parser)));
    int result = 0;
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
        log_.MsgLine(linedev_,
                     Fmt("xml   parse error at line %d:%s", static_cast<int>(XML_GetCurrentLineNumber(parser)),
                         XML_ErrorString(XML_GetErrorCode(parser))));
        result = -1;
    }
    log_.MsgLevel(8, -1, Fmt("      XML_ParserFree call p=%p", static_cast<void*>(parser)));
    XML_ParserFree(parser);
    target_ = nullptr;
    return result;
}

void LineConfigParser::StartElement(const char* name) {
    const std::string element(std::string_view(name).substr(0, kMaxNameChars));
    // The parents of the element that starts now; a branch deeper than the path is empty.
    const std::size_t n = path_.size();
    last1_ = n >= 1 ? path_[n - 1] : "";
    last2_ = n >= 2 ? path_[n - 2] + path_[n - 1] : "";
    last3_ = n >= 3 ? path_[n - 3] + path_[n - 2] + path_[n - 1] : "";

    if (SameWordNoCase(element, "Tone"))
        for (std::string& t : tone_) t.clear();
    if (SameWordNoCase(element, "rule"))
        for (std::string& r : rule_) r.clear();
    if (IsParmEntry(element)) {
        parmKey_.clear();
        parmValue_.clear();
    }
    if (SameWordNoCase(last2_, "<ConfigLine><hwconfig>")) {
        setState_.clear();
        route_.clear();
    }
    const auto capture = [this](std::string* buffer, std::size_t room) {
        target_ = buffer;
        targetRoom_ = room;
    };
    if (SameWordNoCase(last2_, "<isdn><msgSetup>")) {
        defsrc_.clear();
        for (std::string& c : cc_) c.clear();
        for (std::string& g : gc_) g.clear();
        if (SameWordNoCase(element, "defsrc")) capture(&defsrc_, kValueChars);
    }

    if (IsParmEntry(last1_.size() > 2 ? std::string_view(last1_).substr(1, last1_.size() - 2) : "")) {
        // A parameter entry's key and value, whatever block holds it: the end of the entry decides.
        if (SameWordNoCase(element, "key"))
            capture(&parmKey_, kValueChars);
        else if (SameWordNoCase(element, "value"))
            capture(&parmValue_, kValueChars);
        else
            target_ = nullptr;
    } else if (SameWordNoCase(last2_, "<rules><rule>")) {
        const int i = WordIndex(kRuleLeaves, element);
        if (i >= 0)
            capture(&rule_[i], kRuleChars);
        else
            target_ = nullptr;
    } else if (SameWordNoCase(last2_, "<Tones><Tone>")) {
        const int i = WordIndex(kToneLeaves, element);
        if (i >= 0)
            capture(&tone_[i], kValueChars);
        else
            target_ = nullptr;
    } else if (SameWordNoCase(last3_, "<hwconfig><resources><network>")) {
        if (SameWordNoCase(element, "setstateinservice")) capture(&setState_, kValueChars);
    } else if (SameWordNoCase(last3_, "<hwconfig><resources><voice>")) {
        if (SameWordNoCase(element, "routetonetwork")) capture(&route_, kValueChars);
    } else if (SameWordNoCase(last3_, "<isdn><msgSetup><defcc>")) {
        const int i = IsdnDefccIndex(element);
        if (i >= 0)
            capture(&cc_[i], kValueChars);
        else
            target_ = nullptr;
    } else if (SameWordNoCase(last3_, "<isdn><msgSetup><defgc>")) {
        const int i = IsdnDefgcIndex(element);
        if (i >= 0)
            capture(&gc_[i], kValueChars);
        else
            target_ = nullptr;
    }
    path_.push_back("<" + element + ">");
}

void LineConfigParser::CharData(const char* text, int length) {
    if (!target_ || length <= 0) return;
    // The pieces of one element's text are joined, up to the value's room.
    if (target_->size() >= targetRoom_) return;
    target_->append(text, std::min<std::size_t>(static_cast<std::size_t>(length), targetRoom_ - target_->size()));
}

void LineConfigParser::EndElement(const char* name) {
    if (!path_.empty()) path_.pop_back();
    const std::string_view element(name);
    if (target_) *target_ = Trimmed(*target_);

    if (IsParmEntry(element) && StartsWithNoCase(parmKey_, "DXCH_")) {
        const std::int32_t id = DlgcParmIdFromName(parmKey_);
        std::int32_t value = 0;
        const bool fits = LeadingDecimal(parmValue_, value);
        if (id == 0) {
            log_.Msg(Fmt("dlgc  parm [%s] not recognized. (XmlHandler_ConfigLine_endElement)", parmKey_.c_str()));
        } else if (!fits) {
            log_.Msg(Fmt("dlgc  parm [%s] value [%s] refused: not a 32-bit number. (XmlHandler_ConfigLine_endElement)",
                         parmKey_.c_str(), parmValue_.c_str()));
        } else if (chdev_ <= 0) {
            log_.MsgLevel(
                4, chdev_,
                Fmt("dlgc  dx_setparm(%i, %s, &[%i]) not attempted as chdev <= 0", chdev_, parmKey_.c_str(), value));
        } else if (SameWordNoCase(last2_, "<Parms><SetParm>") ||
                   SameWordNoCase(last2_, "<Parameters_DxCh><Parameter>")) {
            log_.MsgLevel(4, chdev_,
                          Fmt("dlgc  dx_setparm(%i, %s, &[%i]) call , XmlPathBranch_Last2=[%s]", chdev_,
                              parmKey_.c_str(), value, last2_.c_str()));
            std::int32_t parameter = value;
            const int rc = dx_setparm(chdev_, static_cast<unsigned long>(id), &parameter);
            if (rc != 0)
                log_.MsgLevel(4, chdev_,
                              Fmt("dlgc  dx_setparm(%i, %s, &[%i]) => %i, err=%li, %s", chdev_, parmKey_.c_str(), value,
                                  rc, ATDV_LASTERR(chdev_), Text(ATDV_ERRMSGP(chdev_))));
            else
                log_.MsgLevel(7, chdev_,
                              Fmt("dlgc  dx_setparm(%i, %s, &[%i]) => %i, ok", chdev_, parmKey_.c_str(), value, rc));
        } else {
            log_.MsgLevel(4, chdev_,
                          Fmt("dlgc  dx_setparm(%i, %s, &[%i]) not attempted as XmlPathBranch_Last2=[%s]", chdev_,
                              parmKey_.c_str(), value, last2_.c_str()));
        }
    }
    if (SameWordNoCase(element, "rule")) {
        const std::string& key = rule_[0];
        const std::string& value = rule_[1];
        log_.Msg(Fmt("xml   sCurrConfig_Rule_key=[%s]", key.c_str()));
        if (SameWordNoCase(key, "SendDisconnectOnLoopCurrentDrop")) {
            const std::int32_t rule = DecimalOrZero(value);
            record_.iRule_SendDisconnectOnLoopCurrentDrop.store(rule);
            log_.Msg(Fmt("rule  SendDisconnectOnLoopCurrentDrop = %i", rule));
        } else if (SameWordNoCase(key, "DialPrefix")) {
            const std::string prefix = value.substr(0, kValueChars);
            {
                std::lock_guard lock(record_.mutex);
                record_.sRule_DialPrefix = prefix;
            }
            log_.Msg(Fmt("rule  DialPrefix = %s", prefix.c_str()));
        }
    }
    if (SameWordNoCase(element, "hwconfig") && path_.size() == 1 && SameWordNoCase(path_.back(), "<ConfigLine>")) {
        std::lock_guard lock(record_.mutex);
        record_.routetonetwork = route_;
        record_.setstateinservice = setState_;
    }
    if (SameWordNoCase(element, "defsrc") && SameWordNoCase(last2_, "<isdn><msgSetup>")) {
        log_.MsgLevel(8, -1, Fmt("xml   save <isdn><msgSetup><defsrc> to hli (%s)", defsrc_.c_str()));
        std::lock_guard lock(record_.mutex);
        record_.sIsdnDefsrc = defsrc_;
    }
    if (SameWordNoCase(element, "defcc") && SameWordNoCase(last3_, "<isdn><msgSetup><defcc>")) {
        std::lock_guard lock(record_.mutex);
        for (int i = 0; i < LineInfo::kIsdnDefcc; ++i) record_.sIsdnDefcc[i] = cc_[i];
    }
    if (SameWordNoCase(element, "defgc") && SameWordNoCase(last3_, "<isdn><msgSetup><defgc>")) {
        std::lock_guard lock(record_.mutex);
        for (int i = 0; i < LineInfo::kIsdnDefgc; ++i) record_.sIsdnDefgc[i] = gc_[i];
    }
    target_ = nullptr;
    if (SameWordNoCase(element, "Tone")) {
        if (!SameWordNoCase(last2_, "<Tones><Tone>")) {
            log_.Msg(
                Fmt("      commented out tone defintion encountered (path=[%s]!=[<Tones><Tone>])", last2_.c_str()));
            return;
        }
        ToneTexts t{tone_[0], tone_[1], tone_[2], tone_[3], tone_[4],  tone_[5],
                    tone_[6], tone_[7], tone_[8], tone_[9], tone_[10], tone_[11]};
        if (StoreToneDef(log_, record_, t, userTones_) != 0 && !tonesFromFile_)
            log_.Msg("      note: above tone defintion will not be used. Tones are set using TSF file");
    }
}

std::int32_t DlgcVoice_SetConfig_AwaitCall(TraceLog& log, LineInfo& record) {
    const int linedev = record.linedev.load();
    log.MsgLevel(4, linedev, "      DlgcVoice_SetConfig_AwaitCall start");
    record.iRule_SendDisconnectOnLoopCurrentDrop.store(0);
    std::string fileName, network, voice, protocol;
    {
        std::lock_guard lock(record.mutex);
        record.sRule_DialPrefix.clear();
        fileName = record.strConfigLineFilename;
        network = record.strDti;
        voice = record.strDxxx;
        protocol = record.strProtocol;
    }
    const int chdev = record.chdev.load();
    const int tsf = dx_TSFStatus();
    if (tsf == 0) {
        log.MsgLine(linedev, Fmt("      tones are set using TSF File. [%s|%s]", network.c_str(), voice.c_str()));
        record.iReadTonesConfigFromConfigLineXml.store(0);
    } else {
        const char* name = "EDX_UNKOWN";
        const char* text = "unknonwn";
        for (const TsfStatus& s : kTsfStatus)
            if (s.code == tsf) {
                name = s.name;
                text = s.text;
            }
        log.MsgLine(
            linedev,
            Fmt("      tones not set by TSF File as %s (%s) [%s|%s]", name, text, network.c_str(), voice.c_str()));
        if (fileName.empty()) {
            log.MsgLine(linedev, "init  config line file not specified. default settings will remain.");
            return -1;
        }
        log.MsgLine(linedev, "      tone section start A");
        if (const int rc = dx_deltones(chdev); rc != 0) {
            log.Msg(Fmt("      dx_deltones error %i %li %s", rc, ATDV_LASTERR(chdev), Text(ATDV_ERRMSGP(chdev))));
        } else {
            log.MsgLevel(10, -1, Fmt("dlgc  tones_del(%i) returned ok", chdev));
            log.Msg("      tone section start B");
        }
        record.iReadTonesConfigFromConfigLineXml.store(1);
    }
    const bool tonesFromFile = record.iReadTonesConfigFromConfigLineXml.load() == 1;
    {
        std::lock_guard lock(record.mutex);
        for (int i = 0; i < LineInfo::kUserToneSlots; ++i) {
            record.iToneUserID[i] = 0;
            record.sToneUserName[i].clear();
        }
    }
    log.MsgLine(linedev,
                Fmt("      config line as per [%s] iReadTonesConfigFromConfigLineXml=%i", fileName.c_str(),
                    tonesFromFile ? 1 : 0));
    const std::string text = ReadConfigText(log, fileName, linedev);
    log.MsgLevel(8, -1, Fmt("init  config line file load start (len=%zu)", text.size()));
    LineConfigParser parser(log, record, chdev, tonesFromFile);
    parser.Parse(text);
    log.MsgLevel(8, -1, "init  config line file load end");

    if (chdev <= 0) {
        log.MsgLevel(4, -1, "dlgc  dx_setparm series not called as chdev <= 0");
        return 0;
    }
    if (SameWordNoCase(protocol, "ISDN")) return 0;
    static const struct {
        unsigned long id;
        const char* name;
    } kRingParms[] = {{DXBD_R_ON, "DXBD_R_ON"},
                      {DXBD_R_OFF, "DXBD_R_OFF"},
                      {DXBD_R_EDGE, "DXBD_R_EDGE"},
                      {DXBD_R_IRD, "DXBD_R_IRD"},
                      {DXCH_RINGCNT, "DXCH_RINGCNT"}};
    for (const auto& p : kRingParms) {
        std::int32_t value = 1;
        if (p.id == DXBD_R_EDGE) record.lRingEdge.store(value);
        if (const int rc = dx_setparm(chdev, p.id, &value); rc != 0)
            log.MsgLevel(4, chdev,
                         Fmt("dlgc  dx_setparm(%i, %s, &[%i]) => %i, err=%li, %s", chdev, p.name, value, rc,
                             ATDV_LASTERR(chdev), Text(ATDV_ERRMSGP(chdev))));
    }
    return 0;
}

} // namespace zktel
