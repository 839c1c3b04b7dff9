#include "BoardConfig.h"
#include "ConfigWords.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sys/stat.h>

#include <expat.h>

#include <hvbase/Paths.h>
#include <hvbase/Text.h>
#include <voiceboard/board.h>

#include "TraceLog.h"

namespace zktel {

namespace {

struct ParmName {
    std::string_view name;
    std::int32_t id;
};

#define ZKTEL_PARM(n)                                                                                                  \
    { #n, n }
// The order is the look-up order: the first match wins.
const ParmName kParms[] = {
    ZKTEL_PARM(DXCH_DTMFTLK),
    ZKTEL_PARM(DXCH_DTMFDEB),
    ZKTEL_PARM(DXCH_DTINITSET),
    ZKTEL_PARM(DXCH_WINKDLY),
    ZKTEL_PARM(DXCH_WINKLEN),
    ZKTEL_PARM(DXCH_MINRWINK),
    ZKTEL_PARM(DXCH_MAXRWINK),
    ZKTEL_PARM(DXCH_TTDATA),
    ZKTEL_PARM(DXCH_T_IDD),
    ZKTEL_PARM(DXCH_ADSIALERT_LENGTH),
    ZKTEL_PARM(DXCH_ADSIALERT_ACK),
    ZKTEL_PARM(DXCH_ADSIACK_LENGTH),
    ZKTEL_PARM(DXCH_ADSIACK_FSK),
    ZKTEL_PARM(DXCH_ADSIALERT_AMPL),
    ZKTEL_PARM(DXCH_MFMODE),
    ZKTEL_PARM(DXCH_MFDIAG),
    ZKTEL_PARM(DXCH_PLAYDRATE),
    ZKTEL_PARM(DXCH_RECRDRATE),
    ZKTEL_PARM(DXCH_DFLAGS),
    ZKTEL_PARM(DXCH_RINGCNT),
    ZKTEL_PARM(DXCH_CALLID),
    ZKTEL_PARM(DXCH_AUDIOLINEIN),
    ZKTEL_PARM(DXCH_DIGBUFMODE),
    ZKTEL_PARM(DXCH_XFERBUFSIZE),
    ZKTEL_PARM(DXCH_RXDATABUFSIZE),
    ZKTEL_PARM(DXCH_TXDATABUFSIZE),
    ZKTEL_PARM(DXCH_NUMRXBUFFERS),
    ZKTEL_PARM(DXCH_NUMTXBUFFERS),
    ZKTEL_PARM(DXCH_DONOTTRIMTONES),
    ZKTEL_PARM(DXCH_BARGEINONLY),
    ZKTEL_PARM(DXCH_VARNUMBUFFERS),
    ZKTEL_PARM(DXCH_SCRFEATURE),
    ZKTEL_PARM(DXCH_FSKINTERBLKTIMEOUT),
    ZKTEL_PARM(DXCH_EC_TAP_LENGTH),
    ZKTEL_PARM(DXCH_BARGEIN_RECFORMAT),
    ZKTEL_PARM(DXCH_VADTIMEOUT),
    ZKTEL_PARM(DXCH_SPEECHSNR),
    ZKTEL_PARM(DXCH_SPEECHTHRESH),
    ZKTEL_PARM(DXCH_SPEECHPLAYTHRESH),
    ZKTEL_PARM(DXCH_SPEECHPLAYTRIGG),
    ZKTEL_PARM(DXCH_SPEECHNONPLAYTRIGG),
    ZKTEL_PARM(DXCH_SPEECHPLAYWINDOW),
    ZKTEL_PARM(DXCH_SPEECHNONPLAYWINDOW),
    ZKTEL_PARM(DXCH_SPEECHNONPLAYTHRESH),
    ZKTEL_PARM(DXCH_DSPCARRIERDETECTDEBOUNCE),
    ZKTEL_PARM(DXCH_DSPCARRIERDETECTTHRESHOLD),
    ZKTEL_PARM(DXBD_TXBUFSIZE),
    ZKTEL_PARM(DXBD_RXBUFSIZE),
    ZKTEL_PARM(DXBD_FLASHCHR),
    ZKTEL_PARM(DXBD_INITDLY),
    ZKTEL_PARM(DXBD_MINPDON),
    ZKTEL_PARM(DXBD_MINPDOFF),
    ZKTEL_PARM(DXBD_TTDATA),
    ZKTEL_PARM(DXBD_MINSLON),
    ZKTEL_PARM(DXBD_MINSLOFF),
    ZKTEL_PARM(DXBD_MINTION),
    ZKTEL_PARM(DXBD_MINTIOFF),
    ZKTEL_PARM(DXBD_R_EDGE),
    ZKTEL_PARM(DXBD_FLASHTM),
    ZKTEL_PARM(DXBD_PAUSETM),
    ZKTEL_PARM(DXBD_MINOFFHKTM),
    ZKTEL_PARM(DXBD_P_MK),
    ZKTEL_PARM(DXBD_P_BK),
    ZKTEL_PARM(DXBD_P_IDD),
    ZKTEL_PARM(DXBD_T_IDD),
    ZKTEL_PARM(DXBD_OFFHDLY),
    ZKTEL_PARM(DXBD_R_ON),
    ZKTEL_PARM(DXBD_R_OFF),
    ZKTEL_PARM(DXBD_R_IRD),
    ZKTEL_PARM(DXBD_S_BNC),
    ZKTEL_PARM(DXBD_MINIPD),
    ZKTEL_PARM(DXBD_MINLCOFF),
    ZKTEL_PARM(DXBD_MAXPDOFF),
    ZKTEL_PARM(DXBD_MINISL),
    ZKTEL_PARM(DXBD_MAXSLOFF),
    ZKTEL_PARM(DXBD_HWTYPE),
    ZKTEL_PARM(DXBD_CHNUM),
    ZKTEL_PARM(DXBD_SYSCFG),
    ZKTEL_PARM(DXBD_MFMINON),
    ZKTEL_PARM(DXBD_MFTONE),
    ZKTEL_PARM(DXBD_MFDELAY),
    ZKTEL_PARM(DXBD_MFLKPTONE),
};
#undef ZKTEL_PARM

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char**) {
    static_cast<BoardConfig*>(user)->StartElement(name);
}
void XMLCALL OnEnd(void* user, const XML_Char* name) { static_cast<BoardConfig*>(user)->EndElement(name); }
void XMLCALL OnCharData(void* user, const XML_Char* text, int length) {
    static_cast<BoardConfig*>(user)->CharData(text, length);
}
// Processing instructions and everything else pass without effect.
void XMLCALL OnProcessingInstruction(void*, const XML_Char*, const XML_Char*) {}
void XMLCALL OnDefault(void*, const XML_Char*, int) {}

} // namespace

std::int32_t DlgcParmIdFromName(std::string_view name) {
    for (const ParmName& p : kParms)
        if (p.name == name) return p.id;
    return 0;
}

const std::vector<std::string_view>& DlgcParmNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const ParmName& p : kParms) out.push_back(p.name);
        return out;
    }();
    return names;
}

void BoardConfig::Apply(const std::string& path, std::int32_t boardHandle) {
    brdHandle_ = boardHandle;
    log_.Msg(Fmt("init  config board file [%s]", path.c_str()));
    std::string text;
    if (!path.empty()) {
        const std::string fsPath = hvbase::ToFsPath(path);
        struct stat st {};
        std::ifstream in;
        if (::stat(fsPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) in.open(fsPath, std::ios::binary);
        if (!in.is_open()) {
            log_.Msg(Fmt("init  config board file not found [%s]", path.c_str()));
        } else {
            text.resize(kMaxFileBytes);
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    log_.MsgLevel(10, brdHandle_, Fmt("init  config board file load start (len=%zu)", text.size()));
    // The text to parse ends at its first zero byte.
    Parse(std::string_view(text.c_str()));
    log_.MsgLevel(10, brdHandle_, "init  config board file load end");
}

void BoardConfig::Parse(std::string_view text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        log_.Msg("xml   parse error at line 0:no parser");
        return;
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnCharData);
    XML_SetProcessingInstructionHandler(parser, OnProcessingInstruction);
    XML_SetDefaultHandler(parser, OnDefault);
    path_.clear();
    target_ = Target::None;
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
        log_.MsgLevel(1, -1,
                      Fmt("xml   parse error at line %d:%s", static_cast<int>(XML_GetCurrentLineNumber(parser)),
                          XML_ErrorString(XML_GetErrorCode(parser))));
    }
    XML_ParserFree(parser);
    target_ = Target::None;
}

void BoardConfig::StartElement(const char* name) {
    const std::string_view element(name);
    const bool branch = path_.size() >= 2;
    if (branch) last2_ = path_[path_.size() - 2] + path_.back();
    if (IsParmEntry(element)) {
        key_.clear();
        value_.clear();
    }
    if (branch) {
        const std::string last2 = hvbase::Lower(last2_);
        if (last2 == "<parms><setparm>" || last2 == "<parameters_dxbd><parameter>" || last2 == "<rules><rule>") {
            if (SameWordNoCase(element, "key"))
                target_ = Target::Key;
            else if (SameWordNoCase(element, "value"))
                target_ = Target::Value;
            else
                target_ = Target::None;
        }
    }
    path_.push_back("<" + std::string(element.substr(0, kMaxNameChars)) + ">");
}

void BoardConfig::CharData(const char* text, int length) {
    if (length < 0) return;
    switch (target_) {
    case Target::Key: key_.assign(text, static_cast<std::size_t>(length)); break;
    case Target::Value: value_.assign(text, static_cast<std::size_t>(length)); break;
    case Target::None: break;
    }
}

void BoardConfig::EndElement(const char* name) {
    if (!path_.empty()) path_.pop_back();
    const std::string_view element(name);
    if (!IsParmEntry(element) || !SameWordNoCase(std::string_view(key_).substr(0, 5), "DXBD_")) {
        // Channel parameters, other keys and rules have no effect here.
        target_ = Target::None;
        return;
    }
    target_ = Target::None;
    if (key_.size() >= kFieldBytes || value_.size() >= kFieldBytes) {
        log_.Msg(Fmt("dlgc  parm [%.*s] refused: key or value longer than %zu characters. (ConfigMain_endElement)",
                     int(std::min<std::size_t>(key_.size(), kFieldBytes - 1)), key_.c_str(), kFieldBytes - 1));
        return;
    }
    const std::int32_t id = DlgcParmIdFromName(key_);
    std::int32_t value = 0;
    const bool numberFits = LeadingDecimal(value_, value);
    if (id == 0) {
        log_.Msg(Fmt("dlgc  parm [%s] not recognized. (ConfigMain_endElement)", key_.c_str()));
        return;
    }
    if (!numberFits) {
        log_.Msg(Fmt("dlgc  parm [%s] value [%s] refused: not a 32-bit number. (ConfigMain_endElement)", key_.c_str(),
                     value_.c_str()));
        return;
    }
    if (brdHandle_ <= 0) {
        log_.MsgLevel(
            4, brdHandle_,
            Fmt("dlgc  dx_setparm(%i, %s, &[%i]) not attempted as brd_handle <= 0", brdHandle_, key_.c_str(), value));
        return;
    }
    log_.MsgLevel(4, brdHandle_,
                  Fmt("dlgc  dx_setparm(%i, %s, &[%i]) call , XmlPathBranch_Last2=[%s]", brdHandle_, key_.c_str(),
                      value, last2_.c_str()));
    std::int32_t parameter = value;
    const int rc = dx_setparm(brdHandle_, static_cast<unsigned long>(id), &parameter);
    if (rc < 0) {
        const char* message = ATDV_ERRMSGP(brdHandle_);
        log_.MsgLevel(4, brdHandle_,
                      Fmt("dlgc  dx_setparm(%i, %s, &[%i]) => %i, err=%li, %s", brdHandle_, key_.c_str(), value, rc,
                          ATDV_LASTERR(brdHandle_), message ? message : ""));
    } else {
        log_.MsgLevel(7, brdHandle_,
                      Fmt("dlgc  dx_setparm(%i, %s, &[%i]) => %i, ", brdHandle_, key_.c_str(), value, rc));
    }
}

} // namespace zktel
