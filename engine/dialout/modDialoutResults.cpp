#include "dialout/modDialoutResults.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "dialout/DialListDb.h"
#include "dispatch/modTimers.h"
#include "line/modModuleText.h"
#include "line/modResultVars.h"
#include "modules/modRunProgram.h"
#include <engine/HvEngine.h>
#include <hvbase/Paths.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvwin/Process.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>

#include "dialout/DialListLib.h"
#include "dialout/srLibDialout.h"
#include "line/ProcGuard.h"
#include "line/modRvReplace.h"

namespace engine {

namespace {

using callflow::N;

bool ContainsNoCase(const std::string& text, const char* what) {
    return vbrt::UCase(text).find(vbrt::UCase(what)) != std::string::npos;
}

void AppendLine(const std::string& designPath, const std::string& text, bool& opened) {
    const std::string fs = hvcommon::ToFsPath(designPath);
    hvbase::EnsureFolder(fs.substr(0, fs.find_last_of('/')));
    std::ofstream out(fs, std::ios::app | std::ios::binary);
    opened = static_cast<bool>(out);
    if (opened) out << text << "\r\n";
}

// Copies the VBScript with the line's result variables put in as string
// content (never as code) and runs the copy with the script host. 0, or -1
// when the source is missing or the copy cannot be run.
int RunVbsCopyWithRvs(HvEngine& e, std::int32_t lineId, const std::string& source, const std::string& target) {
    std::ifstream in(hvcommon::ToFsPath(source), std::ios::binary);
    if (!in) return -1;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string copy = SubstituteIntoVbScript(e, lineId, text);
    const std::string fs = hvcommon::ToFsPath(target);
    hvbase::EnsureFolder(fs.substr(0, fs.find_last_of('/')));
    const int fd = ::open(fs.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    bool written = true;
    for (std::size_t done = 0; written && done < copy.size();) {
        const ssize_t n = ::write(fd, copy.data() + done, copy.size() - done);
        written = n > 0;
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    ::close(fd);
    if (!written) return -1;
    const auto started = hvwin::StartProcess({ScriptHostProgram(e), fs, "//I", "//T:3600"}, hvwin::kHide, "");
    return started ? 0 : -1;
}

void RunOnNotConnected(HvEngine& e, std::int32_t lineId, std::string command) {
    if (ContainsNoCase(command, ".EXE") || ContainsNoCase(command, ".BAT") || ContainsNoCase(command, ".COM")) {
        // Started from an argument list: a value stays inside its argument.
        std::vector<std::string> argv;
        std::string why;
        std::string shown = command;
        RvReplace(e, lineId, shown);
        e.TraceLog(5, lineId, "      OnNotConnected run [" + shown + "]");
        if (!CommandArgvFromTemplate(e, lineId, command, argv, why)) {
            e.TraceLog(1, lineId, "      OnNotConnected run failed [" + shown + "] " + why);
            return;
        }
        if (StartCommandArgv(argv, hvwin::kMinimizedNoFocus, why) == 0)
            e.TraceLog(1, lineId, "      OnNotConnected run failed [" + shown + "] " + why);
        return;
    }
    RvReplace(e, lineId, command);
    if (ContainsNoCase(command, ".VBS")) {
        const std::string target = hvcommon::ProgramFolder() + "\\temp\\vbs_" + N(lineId) + "_OnNotConnected_" +
            vbrt::Format(hvcommon::Clock::Now(), "yymmddhhnnss") + ".vbs";
        if (RunVbsCopyWithRvs(e, lineId, vbrt::Trim(command), target) == 0)
            e.TraceLog(1, lineId, "      OnNotConnected run ok [" + command + "]");
        else
            e.TraceLog(1, lineId, "      OnNotConnected run failed [" + command + "]");
        return;
    }
    e.TraceLog(5, lineId, "      OnNotConnected unknown app [" + command + "]");
}

} // namespace

void DialoutProcessFailedDial(HvEngine& e, std::int32_t lineId, const std::string& code, const std::string& from) {
    ProcGuard g("DialoutProcessFailedDial");
    g.Run(
        [&] {
            LineState& line = e.lineState[lineId];
            e.TraceLog(5, lineId,
                       "      DialoutProcessFailedDial start sCalledFrom=[" + from +
                           "] RetriesLeft=" + N(line.iDialoutRetriesLeft));
            g.At();
            if (line.iDialoutFinalRecorded != 0) {
                e.TraceLog(5, lineId, "      DialoutProcessFailedDial: this attempt's result is recorded already");
            } else if (line.iDialoutRetriesLeft <= 0) {
                g.At();
                if (vbrt::UCase(line.strDialoutScript) == "MSGLAMP") {
                    DialListDbDelete(e, line.lDialoutQueueId, line.strDialoutQueueSource);
                    line.iDialoutFinalRecorded = 1;
                } else {
                    MoveToFile_LineStateDialout(e, lineId, code);
                    g.At();
                    const std::string esc = vbrt::Trim(line.strDialoutEscalationCalls);
                    if (!esc.empty() && vbrt::LCase(esc) != "none") {
                        e.TraceLog(5, lineId, "      parsing escalation call details in DialoutProcessFailedDial");
                        int idx;
                        if (ContainsNoCase(esc, "<OutDialEntry>")) {
                            idx = DialListParseInputXML(e, esc);
                        } else {
                            std::string text = "0, " + esc;
                            idx = DialListParseInputTXT(e, text);
                            if (idx > 0) {
                                // The dialled row's selection as read, without the commas the
                                // insert puts around it again.
                                std::string sel = line.strDialoutLineSelection;
                                if (!sel.empty() && sel.front() == ',') sel.erase(0, 1);
                                if (!sel.empty() && sel.back() == ',') sel.pop_back();
                                Dialout(e).entries[1].LineSelection = sel;
                            }
                        }
                        g.At();
                        if (idx <= 0)
                            e.TraceLog(2, lineId, "dial  escalation info invalid: " + esc);
                        else
                            DialListDb_InsertEntry(e, 1);
                    } else {
                        e.TraceLog(2, lineId, "dial  no escalation info");
                    }
                }
            }
            g.At();
            LineStateDialoutClear(e, lineId);
        },
        [&](const std::string& err) {
            e.TraceLogError(lineId, "DialoutProcessFailedDial line " + g.LineText() + ", " + err);
        });
}

std::string DialoutResultLine(HvEngine& e, std::int32_t lineId) {
    LineState& line = e.lineState[lineId];
    std::string number;
    for (char c : line.strDialoutPhoneNumber)
        if (c != '"') number += c;
    return vbrt::Format(hvcommon::Clock::Now(), "hh:mm AMPM dd/mm/yy") + ", \"" + number + "\", " +
        N(line.iDialoutRetriesLeft) + ", " + N(line.iDialoutRetryDelay) + ", " + line.strDialoutAnnounceMessage + ", " +
        line.strDialoutScript + ", " + line.strDialoutOnAnswerMachine + ", " + line.strDialoutRvList;
}

std::int16_t MoveToFile_LineStateDialout(HvEngine& e, std::int32_t lineId, const std::string& code) {
    LineState& line = e.lineState[lineId];
    auto step = [&](auto&& body) {
        ProcGuard g("MoveToFile_LineStateDialout");
        g.Run(body, [&](const std::string& err) {
            e.TraceLogError(lineId, "MoveToFile_LineStateDialout_Error line=" + g.LineText() + ", err=" + err);
        });
    };
    const bool contacted = code == "Contacted_AM" || code == "Contacted_Human" || code == "Contacted_Pager";
    line.iDialoutFinalRecorded = 1;
    step([&] {
        if (contacted && e.settings.GetIniString("HVDialer", "DeleteDbEntryOnConnect") != "no")
            DialListDbDelete(e, line.lDialoutQueueId, line.strDialoutQueueSource);
    });
    step([&] { DialoutResultFileAppend(e, DialoutResultLine(e, lineId), code); });
    step([&] { AppendRV_NotSavedOnly(e, lineId, "OutDial_Result", code); });
    if (contacted) return 0;
    step([&] {
        TimerClear(e, lineId, false);
        const std::string command = line.strDialoutOnNotConnected;
        if (!command.empty()) RunOnNotConnected(e, lineId, command);
    });
    return 0;
}

std::int16_t DialoutResultFileAppend(HvEngine&, const std::string& text, const std::string& code) {
    bool opened = false;
    AppendLine(hvcommon::ProgramFolder() + "\\data\\OutDial_" + code + ".txt", text, opened);
    return opened ? 0 : -1;
}

void DialoutDialedFileAppend(HvEngine&, const std::string& number) {
    bool opened = false;
    AppendLine(hvcommon::ProgramFolder() + "\\data\\OutDial_Dialed.txt", callflow::NowText() + "  " + number, opened);
}

} // namespace engine
