#include "modXmlConfig.h"

#include <cctype>
#include <pugixml.hpp>
#include <sys/stat.h>

#include "HvEngine.h"
#include "HvEvents.h"
#include "HvPaths.h"
#include "MainStatusGrid.h"
#include "PendingServices.h"

namespace {

bool FileExists(const std::string& fsPath)
{
    struct stat st {};
    return ::stat(fsPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Lower(std::string s)
{
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// Every element of that name in document order, wherever it stands.
void CollectElements(const pugi::xml_node& node, const char* name, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string(child.name()) == name) out.push_back(child);
        CollectElements(child, name, out);
    }
}

// The text of the first child element of that name; false when there is none.
bool ChildText(const pugi::xml_node& node, const char* name, std::string& out)
{
    const pugi::xml_node child = node.child(name);
    if (!child) return false;
    out = child.text().get();
    return true;
}

bool WholeNumber16(const std::string& text, std::int16_t& out)
{
    const std::string t = Trim(text);
    if (t.empty()) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(t[k]))) return false;
    if (t.size() > 7) return false;
    const long v = std::stol(t);
    if (v < -32768 || v > 32767) return false;
    out = static_cast<std::int16_t>(v);
    return true;
}

} // namespace

int ReadXmlConfigChannels(HvEngine& e)
{
    e.TraceLog(4, 0, "init  read Config.xml start");
    const std::string folder = hv::ProgramFolder();
    std::string file = hv::ToFsPath(folder + "\\data\\Config.xml");
    if (!FileExists(file)) file = hv::ToFsPath(folder + "\\data\\LinesConfig.xml");
    pugi::xml_document doc;
    std::vector<pugi::xml_node> channels;
    if (doc.load_file(file.c_str())) CollectElements(doc, "Channel", channels);

    e.iChannelConfigCount = 0;
    for (const auto& ch : channels) {
        std::string name;
        ChildText(ch, "Name", name);
        name = Trim(name);
        if (Lower(name).find("dxxxb") == std::string::npos) continue;
        int idx = -1;
        for (int k = 0; k < e.iChannelConfigCount; ++k)
            if (e.channelConfig[static_cast<size_t>(k)].Name == name) {
                idx = k;
                break;
            }
        if (idx < 0) {
            if (e.iChannelConfigCount >= kMaxChannelConfigs) {
                e.TraceLog(1, 0, "init  more than 300 channels in Config.xml; ignored: " + name);
                continue;
            }
            idx = e.iChannelConfigCount++;
            e.channelConfig[static_cast<size_t>(idx)] = ChannelConfig{};
        }
        ChannelConfig& c = e.channelConfig[static_cast<size_t>(idx)];
        c.Name = name;
        ChildText(ch, "NetworkIf", c.NetworkIf);
        ChildText(ch, "ConfigLine", c.ConfigLine);
        if (c.NetworkIf.empty()) c.NetworkIf = c.Name;
        ChildText(ch, "Protocol", c.Protocol);
        ChildText(ch, "RingsBeforeAnswer", c.RingsBeforeAnswer);
        ChildText(ch, "CallerIdToSend", c.CallerIdToSend);
        ChildText(ch, "Script", c.Script);
        ChildText(ch, "AllowDialOut", c.AllowDialOut);
        ChildText(ch, "RV", c.RV);
        std::string popup;
        if (ChildText(ch, "PopupCallerId", popup)) WholeNumber16(popup, c.PopupCallerId);
        for (pugi::xml_node f = ch.child("ConfigFile"); f; f = f.next_sibling("ConfigFile")) {
            const std::string fname = f.text().get();
            if (!FileExists(hv::ToFsPath(fname))) e.TraceLog(3, 0, "init  Config file not found: " + fname);
        }
        if (c.RingsBeforeAnswer.empty()) c.RingsBeforeAnswer = "2";
        if (c.AllowDialOut.empty()) c.AllowDialOut = "True";
        e.TraceLog(4, 0, "      " + c.Name + " " + c.NetworkIf + " " + c.Script + " RV=" + c.RV +
                             " allowDialout=" + c.AllowDialOut);
    }
    e.TraceLog(4, 0, "init  read Config.xml end");
    if (e.iChannelConfigCount == 0) e.TraceLog(4, 0, "init  no lines to open specified in Config.xml");
    e.iLineDevicesControlled = e.iChannelConfigCount;
    return e.iChannelConfigCount;
}

int LoadXmlConfigAndOpenChannels(HvEngine& e, MainStatusGrid& grid)
{
    ReadXmlConfigChannels(e);
    const int devices = e.iLineDevicesControlled;

    grid.SetRows(devices + 1);
    for (int n = 1; n <= devices; ++n) {
        grid.SetTextMatrix(n, 0, "");
        grid.SetTextMatrix(n, 1, "");
    }
    grid.SetColWidth(0, 2000);
    grid.SetColWidth(1, 30000);
    grid.SetColWidth(2, 0);
    hv::DoEvents();

    e.iLineIdLowest = -1;
    e.iLineIdHighest = -1;
    int digital = 0;
    int opened = 0;
    for (int n = 1; n <= devices; ++n) {
        const ChannelConfig cfg = e.channelConfig[static_cast<size_t>(n - 1)];
        IvrDevState& dev = e.ivrDevState[static_cast<size_t>(n - 1)];
        grid.SetTextMatrix(n, 0, "[" + std::to_string(n) + "]  " + cfg.Name + " " + cfg.NetworkIf);
        dev.strNameAndNetworkIf = cfg.Name + " " + cfg.NetworkIf;
        if (devices > 8) grid.SetTextMatrix(n, 1, "State display disabled");
        const std::string protocol = cfg.Protocol.empty() ? "ISDN" : cfg.Protocol;
        const std::string answer = e.zkTel1->LineOpenDialogic(cfg.Name, cfg.NetworkIf, protocol, "", 0);
        e.TraceLog(4, 0, "init  LineOpenDialogic " + cfg.Name + " => [" + answer + "]");
        if (Lower(cfg.NetworkIf).find("dti") != std::string::npos) ++digital;

        if (answer.size() > 4) {
            if (answer.size() >= 7 && answer.compare(answer.size() - 7, 7, "error 2") == 0) {
                grid.SetTextMatrix(n, 1, answer + " (Check if Dialogic Service is started)");
                e.TraceLog(1, n, "      Check if Dialogic Service is started.");
            } else if (answer.find("Invalid Device Descriptor") != std::string::npos) {
                grid.SetTextMatrix(n, 1, "Check if ISDN protocol is set: " + answer);
                e.TraceLog(1, n, "      Check if ISDN protocol is set for the trunk.");
            } else {
                grid.SetTextMatrix(n, 1, answer);
            }
            continue;
        }
        std::int16_t id16 = 0;
        if (!WholeNumber16(answer, id16)) {
            // A short answer that is no number: that channel failed.
            grid.SetTextMatrix(n, 1, answer);
            continue;
        }
        const long lineId = id16;
        if (lineId <= 0) continue;
        if (lineId > kMaxLineId) {
            e.TraceLog(4, 0, "init  chdev too high (" + std::to_string(lineId) + ")");
            grid.SetTextMatrix(n, 1, "chdev too high (" + std::to_string(lineId) + ")");
            continue;
        }
        const auto lid = static_cast<std::int16_t>(lineId);
        LineState& line = e.lineState[static_cast<size_t>(lid)];
        e.TraceLog(8, lid, "      iIvrDev=" + std::to_string(n));
        line.iIvrDev = static_cast<std::int16_t>(n);
        dev.strConfigLineFile = cfg.ConfigLine.empty() ? hv::ProgramFolder() + "\\data\\ConfigLine.xml" : cfg.ConfigLine;
        e.zkTel1->SetParam(lid, "ConfigLine_Filename", dev.strConfigLineFile, 0);
        dev.strDisplayName = "Dialogic " + cfg.Name;
        dev.strDlgcDevName_VoiceResource = cfg.Name;
        dev.strDlgcDevName_NetworkResource = cfg.NetworkIf;
        dev.strProtocol = protocol;
        dev.strCallerIdToSend = cfg.CallerIdToSend;
        e.TraceLog(6, 0, "init  strDlgcDevName_VoiceResource=[" + cfg.Name + "] (LoadXMLConfig)");
        dev.iDevLineId = lid;
        dev.strScriptFile = cfg.Script;
        std::int16_t ask = 0;
        dev.iDevHvsIdx = pending::LoadHvsForIvrDev(e, cfg.Script, static_cast<std::int16_t>(n), ask);
        if (dev.iDevHvsIdx <= 0) e.TraceLog(2, 0, "init  could not load " + dev.strScriptLoaded);
        dev.strProviderName = dev.strProviderKind = e.strApiMode;
        std::int16_t rings = 2;
        if (!WholeNumber16(cfg.RingsBeforeAnswer, rings)) {
            e.TraceLog(1, lid, "WARN  RingsBeforeAnswer [" + cfg.RingsBeforeAnswer + "] is not a number; 2 used");
            rings = 2;
        }
        dev.iRingsBeforeAnswer = rings;
        dev.iRingsThisCall = 0;
        dev.iPopupCallerId = cfg.PopupCallerId;
        dev.strProtocolConfigured = cfg.Protocol;
        dev.strInitialRvList = cfg.RV;
        line.dCallStartTime = 0;
        line.dCallEndTime = 0;
        line.dictRVsNotSaved = std::make_unique<std::map<std::string, std::string>>();
        line.iConferenceOtherLegLid = -1;
        pending::SetLineStateDisplay(e, lid, "Waiting for a call...");
        line.lCallState = 1;
        hv::DoEvents();
        line.iDialoutOkOnThisLine = (cfg.AllowDialOut == "false" || cfg.AllowDialOut == "0") ? 0 : 1;
        pending::TimerSet(e, lid, 2.0f, 9013);
        if (e.iLineIdLowest == -1 || lid < e.iLineIdLowest) e.iLineIdLowest = lid;
        if (e.iLineIdHighest == -1 || lid > e.iLineIdHighest) e.iLineIdHighest = lid;
        ++opened;
    }
    e.TraceLog(3, 0, "init  lineids in use: " + std::to_string(e.iLineIdLowest) + "-" + std::to_string(e.iLineIdHighest));
    e.TraceLog(4, 0, "init  route channels start");
    e.TraceLog(4, 0, "init  route channels => [" + e.zkTel1->LineOpenDialogic("", "", "", "route", 0) + "]");
    if (digital == 0) {
        e.TraceLog(4, 0, "init  no dti channels opened. Not opening signaling channel.");
    } else {
        e.TraceLog(4, 0, "init  open signaling start");
        e.TraceLog(4, 0, "init  open signaling => [" + e.zkTel1->LineOpenDialogic("", "", "", "signaling", 0) + "]");
    }
    return opened;
}

void CloseAllChannels(HvEngine& e, MainStatusGrid& grid)
{
    e.TraceLog(4, 0, "exit  closing all channels start");
    for (int n = 1; n <= e.iLineDevicesControlled; ++n) {
        IvrDevState& dev = e.ivrDevState[static_cast<size_t>(n - 1)];
        const ChannelConfig& cfg = e.channelConfig[static_cast<size_t>(n - 1)];
        const std::int16_t lid = dev.iDevLineId;
        const std::string answer = e.zkTel1->LineCloseDialogic(lid, cfg.Name, cfg.NetworkIf, "", 0);
        e.TraceLog(4, 0, "exit  close " + cfg.Name + "(" + std::to_string(lid) + ")=> [" + answer + "]");
        if (LineState* line = e.Line(lid); line && lid > 0) line->iIvrDev = -1;
        dev.strDisplayName.clear();
        dev.strDlgcDevName_VoiceResource.clear();
        dev.strScriptFile.clear();
        dev.strScriptLoaded.clear();
        dev.strProviderName.clear();
        dev.strProviderKind.clear();
        dev.strConfigLineFile.clear();
        dev.strProtocolConfigured.clear();
        dev.iDevLineId = -1;
        dev.iDevHvsIdx = -1;
        dev.iRingsBeforeAnswer = -1;
        dev.iRingsThisCall = 0;
        dev.iPopupCallerId = 0;
        grid.SetTextMatrix(n, 1, "Closed.");
        hv::DoEvents();
    }
    e.TraceLog(4, 0, "exit  closing all channels end");
}
