/*
 * Turns the channel entries of the configuration XML into table entries, opens each one as a
 * telephony device and closes them again at the end. LoadXmlConfigAndOpenChannels drives startup:
 * it has ReadXmlConfigChannels fill channelConfig and the device count, then opens channelConfig[n
 * - 1] for device n, judges the control's answer and fills ivrDevState[n - 1] and the lineState
 * record of the returned line id. Routing and signaling follow once, after the last device.
 * CloseAllChannels walks the same two tables by the same index, so the entries and the count must
 * not change between opening and closing.
 */
#include "startup/modXmlConfig.h"

#include <climits>
#include <stdexcept>

#include "line/CallFlowSupport.h"
#include "line/LineCodes.h"
#include "line/LineContext.h"
#include "startup/modScriptReload.h"
#include <engine/HvEngine.h>
#include <engine/MainStatusGrid.h>
#include <hvbase/Text.h>
#include <hvcommon/HvEvents.h>
#include <hvcommon/HvPaths.h>
#include <hvxml/XmlDocument.h>
#include <vbrt/Convert.h>
#include <vbrt/Error.h>
#include <vbrt/Strings.h>
#include <zktel/DzkTel.h>

namespace engine {

namespace {

using callflow::FileExists;

// The own text of the first child element of that name (not the text of the
// elements inside it); false when there is none.
bool ChildText(const hvxml::Node& node, const char* name, std::string& out) {
    const hvxml::Node child = node.firstChildElement(name);
    // out stays untouched here, so a caller that passes a table field keeps the field's earlier
    // value. An element that is present but empty does overwrite it.
    if (!child) return false;
    out = child.ownText();
    return true;
}

// A whole number of a text as the VB conversions read it (CLng, CInt). A
// text that is no number, or a number that does not fit, is not an error
// here: the caller keeps the value it had, or says so.
bool ReadLong(const std::string& text, std::int32_t& out) {
    try {
        // The assignment happens only once CLng has returned, so a throw leaves out unchanged.
        out = vbrt::CLng(text);
        return true;
    } catch (const vbrt::VbError&) {
        return false;
    }
}

// The 16-bit counterpart of ReadLong: "40000" is read there but fails here, because it is above
// 32767.
bool ReadInteger(const std::string& text, std::int16_t& out) {
    try {
        out = vbrt::CInt(text);
        return true;
    } catch (const vbrt::VbError&) {
        return false;
    }
}

// A failure inside the ring reader: the statement where it happened and what
// went wrong. It ends the reading; what was stored before stays.
struct RingReadError {
    // A step number set by hand in the reader (10, 20, 30 and so on), not a source line, although
    // the log prints it after "line=".
    int statement;
    std::string description;
};

// The counters compared with these limits start at 1 and index the arrays directly: pattern 20
// goes to element 20, and the reader never writes element 0.
constexpr int kMaxRingPatterns = 20;
constexpr std::int16_t kMaxRingsBeforeAnswer = 20;
constexpr int kMaxRingCadences = 20;

// The text of the child element that must be there.
std::string RequiredChildText(const hvxml::Node& node, const char* name, int statement) {
    const hvxml::Node child = node.firstChildElement(name);
    if (!child) throw RingReadError{statement, "Object variable or With block variable not set"};
    return child.ownText();
}

// A whole number of a child element; a missing or unreadable one leaves the
// value as it was.
void ReadCadenceValue(const hvxml::Node& cadence, const char* name, std::int32_t& value) {
    std::string text;
    std::int32_t v = 0;
    if (ChildText(cadence, name, text) && ReadLong(text, v)) value = v;
}

} // namespace

// The answer is empty on every path, so a caller learns of trouble only from the trace log.
// Patterns are written straight into the device record as they are read: when the third one fails,
// the first two stay complete and the third keeps whatever was stored before the failure. Nothing
// is cleared beforehand, so a cadence number the file leaves out keeps the value the record
// already held.
std::string LoadDistinctRingDefinitionsIntoIvrDevState(HvEngine& e, int n, const std::string& f) {
    e.TraceLog(11, 0, "init  load Distinct Ring definitions start [" + f + "]");
    if (f.empty()) {
        e.TraceLog(4, 0, "init  load Distinct Ring definitions. Config file not specified:[" + f + "]");
        return "";
    }
    const std::string file = hvcommon::ToFsPath(f);
    if (!FileExists(file)) {
        e.TraceLog(4, 0, "init  load Distinct Ring definitions. Config file not found:[" + f + "]");
        return "";
    }
    hvxml::Document doc;
    if (!doc.load(file)) {
        const hvxml::ParseError& pe = doc.parseError();
        e.TraceLogError(0,
                        "load distinct rings " + std::to_string(pe.errorCode) + ":" + pe.reason + " (" + pe.url + ":" +
                            std::to_string(pe.filepos) + ":" + std::to_string(pe.line) + ":" +
                            std::to_string(pe.linepos) + ")[" + pe.srcText + "]");
        return "";
    }

    // Declared outside the try so that the handler for other exceptions can still report the last
    // step reached. It has to be advanced before the step it names.
    int statement = 10;
    try {
        // Device numbers start at 1 and the table at 0, so n must be checked before n - 1 is used
        // as a subscript.
        if (n < 1 || n > kMaxIvrDevices) throw RingReadError{statement, "Subscript out of range"};
        IvrDevState& dev = e.ivrDevState[n - 1];
        statement = 20;
        const hvxml::Node list = doc.selectSingleNode("ConfigLine/DistinctiveRings");
        if (!list) {
            e.TraceLog(2, 0, "init  distinct ring definitions not specified in [" + f + "]");
            return "";
        }
        // Each child element counts as a pattern, whatever its tag; it is the missing Name or Id
        // that ends the reading.
        const hvxml::NodeList patterns = list.childElements();
        e.TraceLog(2, 0, "init  distinct ring definitions found:" + std::to_string(patterns.length()));
        int r = 0;
        for (const hvxml::Node& pattern : patterns) {
            ++r;
            statement = 30;
            const hvxml::NodeList cadences = pattern.selectNodes("Cadence");
            statement = 40;
            // A 21st pattern ends the whole reading at step 40, with the first 20 already stored.
            if (r > kMaxRingPatterns) throw RingReadError{statement, "Subscript out of range"};
            DistinctRingDef& def = dev.DistinctRings[static_cast<std::size_t>(r)];
            def.Name = RequiredChildText(pattern, "Name", statement);
            statement = 50;
            def.Id = RequiredChildText(pattern, "Id", statement);
            e.TraceLog(2, 0,
                       "init  ring " + std::to_string(r) + " [" + def.Name +
                           "] cadences defined:" + std::to_string(cadences.length()));
            int c = 0;
            for (const hvxml::Node& cadence : cadences) {
                ++c;
                statement = 60;
                if (c > kMaxRingCadences) throw RingReadError{statement, "Subscript out of range"};
                DistinctRingCadence& slot = def.Cadences[static_cast<std::size_t>(c)];
                statement = 70;
                ReadCadenceValue(cadence, "On", slot.On);
                ReadCadenceValue(cadence, "OnDev", slot.OnDev);
                ReadCadenceValue(cadence, "Off", slot.Off);
                ReadCadenceValue(cadence, "OffDev", slot.OffDev);
                const std::string which =
                    "ring " + std::to_string(r) + " [" + def.Name + "] cadence " + std::to_string(c);
                // A zero is reported but not rejected: the cadence stays stored and its period and
                // tolerance are still worked out.
                if (slot.On == 0 || slot.OnDev == 0 || slot.Off == 0 || slot.OffDev == 0)
                    e.TraceLogError(0, "init  " + which + " - no setting should be 0");
                statement = 80;
                // The sums are made in 64 bits so that the range check sees the true value. On
                // 2000 and Off 4000 give a period of 6000, and deviations of 200 and 300 a
                // tolerance of 500. On 2000000000 with Off 500000000 gives 2500000000, which is
                // above the 32-bit limit of 2147483647 and ends the reading as an overflow.
                const long long period = static_cast<long long>(slot.On) + slot.Off;
                const long long tolerance = static_cast<long long>(slot.OnDev) + slot.OffDev;
                if (period < INT32_MIN || period > INT32_MAX || tolerance < INT32_MIN || tolerance > INT32_MAX)
                    throw RingReadError{statement, "Overflow"};
                slot.Period = static_cast<std::int32_t>(period);
                slot.Tolerance = static_cast<std::int32_t>(tolerance);
                e.TraceLog(2, 0,
                           "init  distinct " + which + " [" + std::to_string(slot.On) + ":" +
                               std::to_string(slot.OnDev) + "," + std::to_string(slot.Off) + ":" +
                               std::to_string(slot.OffDev) + "][" + std::to_string(slot.Period) + ":" +
                               std::to_string(slot.Tolerance) + "]");
            }
        }
    } catch (const RingReadError& err) {
        e.TraceLogError(0,
                        "eh_LoadDistinctRingDefinitionsIntoIvrDevState line=" + std::to_string(err.statement) +
                            ", err=[" + err.description + "]");
        return "";
    } catch (const std::exception& ex) {
        e.TraceLogError(0,
                        "eh_LoadDistinctRingDefinitionsIntoIvrDevState line=" + std::to_string(statement) + ", err=[" +
                            ex.what() + "]");
        return "";
    }
    e.TraceLog(11, 0, "init  load Distinct Ring definitions end");
    return "";
}

// Entries are merged by their trimmed name. If dxxxB1C1 appears twice and the second entry holds
// only a Name and a Script, one slot results, with the second entry's script and the first entry's
// other values.
int ReadXmlConfigChannels(HvEngine& e) {
    e.TraceLog(4, 0, "init  read Config.xml start");
    const std::string folder = hvcommon::ProgramFolder();
    std::string file = hvcommon::ToFsPath(folder + "\\data\\Config.xml");
    // The fallback is chosen by existence alone: a Config.xml that is there but does not parse is
    // not replaced by LinesConfig.xml.
    if (!FileExists(file)) file = hvcommon::ToFsPath(folder + "\\data\\LinesConfig.xml");
    // A file that is missing or does not parse gives no channels.
    hvxml::Document doc;
    hvxml::NodeList channels;
    if (doc.load(file)) channels = doc.getElementsByTagName("Channel");

    // Starting again from zero lets the function be called repeatedly; slots are reset one by one
    // as they are taken.
    e.iChannelConfigCount = 0;
    for (const auto& ch : channels) {
        std::string name;
        ChildText(ch, "Name", name);
        name = vbrt::Trim(name);
        // InStr answers 0 for no match and the Text comparison ignores case, so "DXXXB1C1" passes,
        // while "dtiB1T1" and an entry without a Name are skipped.
        if (vbrt::InStr(name, "dxxxB", vbrt::Compare::Text) == 0) continue;
        int idx = -1;
        for (int k = 0; k < e.iChannelConfigCount; ++k)
            if (e.channelConfig[k].Name == name) {
                idx = k;
                break;
            }
        if (idx < 0) {
            // The limit is tested only for a new name, so an entry that repeats a known name still
            // updates its slot when the table is full.
            if (e.iChannelConfigCount >= kMaxChannelConfigs) {
                e.TraceLog(1, 0, "init  more than 300 channels in Config.xml; ignored: " + name);
                continue;
            }
            idx = e.iChannelConfigCount++;
            // Clears what an earlier read may have left in this slot, since the fields below are
            // set only when their elements exist.
            e.channelConfig[idx] = ChannelConfig{};
        }
        ChannelConfig& c = e.channelConfig[idx];
        c.Name = name;
        ChildText(ch, "NetworkIf", c.NetworkIf);
        ChildText(ch, "ConfigLine", c.ConfigLine);
        // A channel without its own network interface uses its voice device for both: dxxxB1C1 is
        // then opened with dxxxB1C1 twice, and does not count as digital later because the name
        // holds no "dti".
        if (c.NetworkIf.empty()) c.NetworkIf = c.Name;
        ChildText(ch, "Protocol", c.Protocol);
        ChildText(ch, "RingsBeforeAnswer", c.RingsBeforeAnswer);
        ChildText(ch, "CallerIdToSend", c.CallerIdToSend);
        ChildText(ch, "Script", c.Script);
        ChildText(ch, "AllowDialOut", c.AllowDialOut);
        ChildText(ch, "RV", c.RV);
        std::string popup;
        // A text that is no whole 16-bit number leaves the slot's present value in place, without
        // a log line.
        if (ChildText(ch, "PopupCallerId", popup)) ReadInteger(popup, c.PopupCallerId);
        for (const hvxml::Node& f : ch.childElements()) {
            // These files are only checked for existence here, so that a missing one shows in the
            // log; the entry is kept either way.
            if (f.nodeName() != "ConfigFile") continue;
            const std::string fname = f.ownText();
            if (!FileExists(hvcommon::ToFsPath(fname))) e.TraceLog(3, 0, "init  Config file not found: " + fname);
        }
        // The defaults are filled in after the reading, so an element that is present but empty is
        // treated like a missing one.
        if (c.RingsBeforeAnswer.empty()) c.RingsBeforeAnswer = "2";
        if (c.AllowDialOut.empty()) c.AllowDialOut = "True";
        e.TraceLog(4, 0,
                   "      " + c.Name + " " + c.NetworkIf + " " + c.Script + " RV=" + c.RV +
                       " allowDialout=" + c.AllowDialOut);
    }
    e.TraceLog(4, 0, "init  read Config.xml end");
    if (e.iChannelConfigCount == 0) e.TraceLog(4, 0, "init  no lines to open specified in Config.xml");
    // This count bounds both the opening loop and the closing loop.
    e.iLineDevicesControlled = e.iChannelConfigCount;
    return e.iChannelConfigCount;
}

namespace {

// The grid gets a row per device, emptied, and its column widths.
void PrepareStatusGrid(MainStatusGrid& grid, int devices) {
    // Row 0 is left for the heading, hence the extra row: four devices use rows 1 to 4, and device
    // n is always shown in row n.
    grid.SetRows(devices + 1);
    for (int n = 1; n <= devices; ++n) {
        grid.SetTextMatrix(n, 0, "");
        grid.SetTextMatrix(n, 1, "");
    }
    grid.SetColWidth(0, 2000);
    grid.SetColWidth(1, 30000);
    grid.SetColWidth(2, 0);
    hvcommon::DoEvents();
}

// The line id the control answered for device n, or 0 when the device
// opened no usable line (the grid then shows why).
std::int16_t OpenedLineId(HvEngine& e, MainStatusGrid& grid, int n, const std::string& answer) {
    // Length decides first: an answer of more than four characters is taken as a message and never
    // read as a number, so even "12345" gives 0 and is shown in the grid as it stands.
    if (answer.size() > 4) {
        // The size test must come first, because size() - 7 would wrap around for an answer of
        // five or six characters.
        if (answer.size() >= 7 && answer.compare(answer.size() - 7, 7, "error 2") == 0) {
            grid.SetTextMatrix(n, 1, answer + " (Check if Dialogic Service is started)");
            e.TraceLog(1, n, "      Check if Dialogic Service is started.");
        } else if (answer.find("Invalid Device Descriptor") != std::string::npos) {
            grid.SetTextMatrix(n, 1, "Check if ISDN protocol is set: " + answer);
            e.TraceLog(1, n, "      Check if ISDN protocol is set for the trunk.");
        } else {
            grid.SetTextMatrix(n, 1, answer);
        }
        return 0;
    }
    std::int16_t id16 = 0;
    if (!ReadInteger(answer, id16)) {
        // A short answer that is no number: that channel failed.
        grid.SetTextMatrix(n, 1, answer);
        return 0;
    }
    const long lineId = id16;
    if (lineId <= 0) return 0;
    // The id is used as a subscript into lineState afterwards, so one above the limit has to be
    // turned away here.
    if (lineId > kMaxLineId) {
        e.TraceLog(4, 0, "init  chdev too high (" + std::to_string(lineId) + ")");
        grid.SetTextMatrix(n, 1, "chdev too high (" + std::to_string(lineId) + ")");
        return 0;
    }
    return static_cast<std::int16_t>(lineId);
}

// The rings before a device answers: the configured number within 1 to
// kMaxRingsBeforeAnswer, 2 for a text that is no number.
std::int16_t RingsBeforeAnswer(LineContext& c, const std::string& configured) {
    // "7" gives 7, "0" gives 1, "25" gives 20 and "abc" gives 2. "40000" also gives 2, not 20: it
    // does not fit 16 bits, so ReadInteger refuses it before the upper limit is looked at.
    std::int16_t rings = 2;
    if (!ReadInteger(configured, rings)) {
        c.e.TraceLog(1, c.lineId, "WARN  RingsBeforeAnswer [" + configured + "] is not a number; 2 used");
        return 2;
    }
    if (rings > kMaxRingsBeforeAnswer) {
        // Rings past the 20th are not timed; the settings list ends at 20 too.
        c.e.TraceLog(1, c.lineId,
                     "WARN  RingsBeforeAnswer [" + configured + "] is above " + std::to_string(kMaxRingsBeforeAnswer) +
                         "; " + std::to_string(kMaxRingsBeforeAnswer) + " used");
        return kMaxRingsBeforeAnswer;
    }
    if (rings < 1) {
        // A call is answered at its first ring at the earliest.
        c.e.TraceLog(1, c.lineId, "WARN  RingsBeforeAnswer [" + configured + "] is below 1; 1 used");
        return 1;
    }
    return rings;
}

// Device n, opened as line lid: its record filled from the channel entry,
// its script loaded, and the line made ready for its first call.
void SetUpOpenedDevice(HvEngine& e, int n, std::int16_t lid, const ChannelConfig& cfg, const std::string& protocol) {
    // The device record sits at n - 1, but the line record is indexed by the line id itself.
    // iIvrDev and iDevLineId link the two in both directions, and CloseAllChannels undoes both
    // links.
    IvrDevState& dev = e.ivrDevState[n - 1];
    LineState& line = e.lineState[lid];
    LineContext c(e, line, lid);
    e.TraceLog(8, lid, "      iIvrDev=" + std::to_string(n));
    line.iIvrDev = static_cast<std::int16_t>(n);
    // Must be settled before the next two calls, which hand this path to the control and to the
    // ring reader.
    dev.strConfigLineFile =
        cfg.ConfigLine.empty() ? hvcommon::ProgramFolder() + "\\data\\ConfigLine.xml" : cfg.ConfigLine;
    e.zkTel1->SetParam(lid, "ConfigLine_Filename", dev.strConfigLineFile, 0);
    LoadDistinctRingDefinitionsIntoIvrDevState(e, n, dev.strConfigLineFile);
    dev.strDisplayName = "Dialogic " + cfg.Name;
    dev.strDlgcDevName_VoiceResource = cfg.Name;
    dev.strDlgcDevName_NetworkResource = cfg.NetworkIf;
    dev.strProtocol = protocol;
    dev.strCallerIdToSend = cfg.CallerIdToSend;
    e.TraceLog(6, 0, "init  strDlgcDevName_VoiceResource=[" + cfg.Name + "] (LoadXMLConfig)");
    dev.iDevLineId = lid;
    dev.strScriptFile = cfg.Script;
    // A script that does not load does not stop the setup: the line stays open and the index of 0
    // or below marks that there is nothing to run.
    dev.iDevHvsIdx = LoadHvsForIvrDev(e, cfg.Script, static_cast<std::int16_t>(n), 0);
    if (dev.iDevHvsIdx <= 0) e.TraceLog(2, 0, "init  could not load " + dev.strScriptLoaded);
    dev.strProviderName = dev.strProviderKind = e.strApiMode;
    dev.iRingsBeforeAnswer = RingsBeforeAnswer(c, cfg.RingsBeforeAnswer);
    dev.iRingsThisCall = 0;
    dev.iPopupCallerId = cfg.PopupCallerId;
    dev.strProtocolConfigured = cfg.Protocol;
    dev.strInitialRvList = cfg.RV;
    line.dCallStartTime = 0;
    line.dCallEndTime = 0;
    // Puts a new, empty map in place, which also frees one left from an earlier opening.
    line.dictRVsNotSaved = std::make_unique<std::map<std::string, std::string>>();
    line.iConferenceOtherLegLid = -1;
    c.ShowStatus("Waiting for a call...");
    line.lCallState = 1;
    hvcommon::DoEvents();
    line.iDialoutOkOnThisLine = DialOutAllowed(cfg.AllowDialOut) ? 1 : 0;
    c.SetTimer(2.0f, ev::TIMEOUT_AFTERIDLE_ALLOWOUT);
    if (e.iLineIdLowest == -1 || lid < e.iLineIdLowest) e.iLineIdLowest = lid;
    if (e.iLineIdHighest == -1 || lid > e.iLineIdHighest) e.iLineIdHighest = lid;
}

// After the devices: the channels routed, and the signaling channel opened
// when a digital interface was among them.
void RouteAndOpenSignaling(HvEngine& e, int digital) {
    e.TraceLog(3, 0,
               "init  lineids in use: " + std::to_string(e.iLineIdLowest) + "-" + std::to_string(e.iLineIdHighest));
    e.TraceLog(4, 0, "init  route channels start");
    e.TraceLog(4, 0, "init  route channels => [" + e.zkTel1->LineOpenDialogic("", "", "", "route", 0) + "]");
    if (digital == 0) {
        e.TraceLog(4, 0, "init  no dti channels opened. Not opening signaling channel.");
    } else {
        e.TraceLog(4, 0, "init  open signaling start");
        e.TraceLog(4, 0, "init  open signaling => [" + e.zkTel1->LineOpenDialogic("", "", "", "signaling", 0) + "]");
    }
}

} // namespace

bool DialOutAllowed(const std::string& allowDialOut) {
    // The words are compared as text, not as numbers: " No " forbids dialling out, while "00",
    // "off" and an empty text allow it.
    const std::string word = vbrt::Trim(allowDialOut);
    return !(hvbase::EqualsNoCase(word, "false") || word == "0" || hvbase::EqualsNoCase(word, "no"));
}

int LoadXmlConfigAndOpenChannels(HvEngine& e, MainStatusGrid& grid) {
    ReadXmlConfigChannels(e);
    const int devices = e.iLineDevicesControlled;
    PrepareStatusGrid(grid, devices);
    // Both must be back at -1 before the loop, because SetUpOpenedDevice widens the range from
    // whatever they hold.
    e.iLineIdLowest = -1;
    e.iLineIdHighest = -1;
    int digital = 0;
    int opened = 0;
    for (int n = 1; n <= devices; ++n) {
        // A copy, so the values stay the same for this device while SetUpOpenedDevice lets other
        // events run.
        const ChannelConfig cfg = e.channelConfig[n - 1];
        IvrDevState& dev = e.ivrDevState[n - 1];
        grid.SetTextMatrix(n, 0, "[" + std::to_string(n) + "]  " + cfg.Name + " " + cfg.NetworkIf);
        dev.strNameAndNetworkIf = cfg.Name + " " + cfg.NetworkIf;
        // Written before the device is opened, so an error text from OpenedLineId replaces it in
        // the same cell.
        if (devices > 8) grid.SetTextMatrix(n, 1, "State display disabled");
        // The default goes to the control and into strProtocol; strProtocolConfigured keeps the
        // text of the entry, which may be empty.
        const std::string protocol = cfg.Protocol.empty() ? "ISDN" : cfg.Protocol;
        const std::string answer = e.zkTel1->LineOpenDialogic(cfg.Name, cfg.NetworkIf, protocol, "", 0);
        e.TraceLog(4, 0, "init  LineOpenDialogic " + cfg.Name + " => [" + answer + "]");
        // Counted before the answer is judged, so an interface whose opening failed still leads to
        // the signaling channel being opened.
        if (vbrt::InStr(cfg.NetworkIf, "dti", vbrt::Compare::Text) > 0) ++digital;
        const std::int16_t lid = OpenedLineId(e, grid, n, answer);
        // A device without a usable line is passed over and the loop goes on: four devices with
        // one failure give a return value of 3.
        if (lid <= 0) continue;
        SetUpOpenedDevice(e, n, lid, cfg, protocol);
        ++opened;
    }
    RouteAndOpenSignaling(e, digital);
    return opened;
}

void CloseAllChannels(HvEngine& e, MainStatusGrid& grid) {
    e.TraceLog(4, 0, "exit  closing all channels start");
    for (int n = 1; n <= e.iLineDevicesControlled; ++n) {
        IvrDevState& dev = e.ivrDevState[n - 1];
        const ChannelConfig& cfg = e.channelConfig[n - 1];
        // Taken before the record is reset below, because the close call, the log and the line's
        // unlinking all need the old id.
        const std::int16_t lid = dev.iDevLineId;
        const std::string answer = e.zkTel1->LineCloseDialogic(lid, cfg.Name, cfg.NetworkIf, "", 0);
        e.TraceLog(4, 0, "exit  close " + cfg.Name + "(" + std::to_string(lid) + ")=> [" + answer + "]");
        // Line may give null, and an id of 0 or below belongs to no opened line; in both cases
        // there is no link to undo.
        if (LineState* line = e.Line(lid); line && lid > 0) line->iIvrDev = -1;
        dev.strDisplayName.clear();
        dev.strDlgcDevName_VoiceResource.clear();
        dev.strScriptFile.clear();
        dev.strScriptLoaded.clear();
        dev.strProviderName.clear();
        dev.strProviderKind.clear();
        dev.strConfigLineFile.clear();
        dev.strProtocolConfigured.clear();
        // From here on the record names no line and no script, so a stale id cannot be taken for
        // an open line.
        dev.iDevLineId = -1;
        dev.iDevHvsIdx = -1;
        dev.iRingsBeforeAnswer = -1;
        dev.iRingsThisCall = 0;
        dev.iPopupCallerId = 0;
        grid.SetTextMatrix(n, 1, "Closed.");
        hvcommon::DoEvents();
    }
    e.TraceLog(4, 0, "exit  closing all channels end");
}

} // namespace engine
