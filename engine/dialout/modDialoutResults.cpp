#include "dialout/modDialoutResults.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "dialout/DialListDb.h"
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
#include "line/LineContext.h"
#include "line/ProcGuard.h"

namespace engine {

namespace {

using callflow::N;

bool ContainsNoCase(const std::string& text, const char* what) {
    return vbrt::UCase(text).find(vbrt::UCase(what)) != std::string::npos;
}

// Appends one record a line: a CR or LF in its texts (a queue row written
// by another program may hold them in any column) becomes a blank.
void AppendLine(const std::string& designPath, std::string text, bool& opened) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    const std::string fs = hvcommon::ToFsPath(designPath);
    hvbase::EnsureFolder(fs.substr(0, fs.find_last_of('/')));
    std::ofstream out(fs, std::ios::app | std::ios::binary);
    opened = static_cast<bool>(out);
    if (opened) out << text << "\r\n";
}

// Copies the VBScript with the line's result variables put in as string
// content (never as code) and runs the copy with the script host. 0, or -1
// when the source is missing or the copy cannot be run.
int RunVbsCopyWithRvs(LineContext& c, const std::string& source, const std::string& target) {
    std::ifstream in(hvcommon::ToFsPath(source), std::ios::binary);
    if (!in) return -1;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string copy = SubstituteIntoVbScript(c, text);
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
    const auto started = hvwin::StartProcess({ScriptHostProgram(c.e), fs, "//I", "//T:3600"}, hvwin::kHide, "");
    return started ? 0 : -1;
}

void RunOnNotConnected(LineContext& c, std::string command) {
    if (ContainsNoCase(command, ".EXE") || ContainsNoCase(command, ".BAT") || ContainsNoCase(command, ".COM")) {
        // Started from an argument list: a value stays inside its argument.
        std::vector<std::string> argv;
        std::string why;
        const std::string shown = c.Substitute(command);
        c.e.TraceLog(5, c.lineId, "      OnNotConnected run [" + shown + "]");
        if (!CommandArgvFromTemplate(c, command, argv, why)) {
            c.e.TraceLog(1, c.lineId, "      OnNotConnected run failed [" + shown + "] " + why);
            return;
        }
        if (StartCommandArgv(argv, hvwin::kMinimizedNoFocus, why) == 0)
            c.e.TraceLog(1, c.lineId, "      OnNotConnected run failed [" + shown + "] " + why);
        return;
    }
    command = c.Substitute(command);
    if (ContainsNoCase(command, ".VBS")) {
        const std::string target = hvcommon::ProgramFolder() + "\\temp\\vbs_" + N(c.lineId) + "_OnNotConnected_" +
            vbrt::Format(hvcommon::Clock::Now(), "yymmddhhnnss") + ".vbs";
        if (RunVbsCopyWithRvs(c, vbrt::Trim(command), target) == 0)
            c.e.TraceLog(1, c.lineId, "      OnNotConnected run ok [" + command + "]");
        else
            c.e.TraceLog(1, c.lineId, "      OnNotConnected run failed [" + command + "]");
        return;
    }
    c.e.TraceLog(5, c.lineId, "      OnNotConnected unknown app [" + command + "]");
}

} // namespace

void DialoutProcessFailedDial(LineContext& c, const std::string& code, const std::string& from) {
    ProcGuard g("DialoutProcessFailedDial");
    g.Run(
        [&] {
            c.e.TraceLog(5, c.lineId,
                         "      DialoutProcessFailedDial start sCalledFrom=[" + from +
                             "] RetriesLeft=" + N(c.line.iDialoutRetriesLeft));
            g.At();
            if (c.line.iDialoutFinalRecorded != 0) {
                c.e.TraceLog(5, c.lineId, "      DialoutProcessFailedDial: this attempt's result is recorded already");
            } else if (c.line.iDialoutRetriesLeft <= 0) {
                g.At();
                if (vbrt::UCase(c.line.strDialoutScript) == "MSGLAMP") {
                    DialListDbDelete(c.e, c.line.lDialoutQueueId, c.line.strDialoutQueueSource);
                    c.line.iDialoutFinalRecorded = 1;
                } else {
                    MoveToFile_LineStateDialout(c, code);
                    g.At();
                    const std::string esc = vbrt::Trim(c.line.strDialoutEscalationCalls);
                    if (!esc.empty() && vbrt::LCase(esc) != "none") {
                        c.e.TraceLog(5, c.lineId, "      parsing escalation call details in DialoutProcessFailedDial");
                        int idx;
                        if (ContainsNoCase(esc, "<OutDialEntry>")) {
                            idx = DialListParseInputXML(c.e, esc);
                        } else {
                            std::string text = "0, " + esc;
                            idx = DialListParseInputTXT(c.e, text);
                            if (idx > 0) {
                                // The dialled row's selection as read, without the commas the
                                // insert puts around it again.
                                std::string sel = c.line.strDialoutLineSelection;
                                if (!sel.empty() && sel.front() == ',') sel.erase(0, 1);
                                if (!sel.empty() && sel.back() == ',') sel.pop_back();
                                Dialout(c.e).entries[1].LineSelection = sel;
                            }
                        }
                        g.At();
                        if (idx <= 0)
                            c.e.TraceLog(2, c.lineId, "dial  escalation info invalid: " + esc);
                        else
                            DialListDb_InsertEntry(c.e, 1);
                    } else {
                        c.e.TraceLog(2, c.lineId, "dial  no escalation info");
                    }
                }
            }
            g.At();
            LineStateDialoutClear(c.line);
        },
        [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "DialoutProcessFailedDial line " + g.LineText() + ", " + err);
        });
}

std::string DialoutResultLine(const LineContext& c) {
    std::string number;
    for (char ch : c.line.strDialoutPhoneNumber)
        if (ch != '"') number += ch;
    return vbrt::Format(hvcommon::Clock::Now(), "hh:mm AMPM dd/mm/yy") + ", \"" + number + "\", " +
        N(c.line.iDialoutRetriesLeft) + ", " + N(c.line.iDialoutRetryDelay) + ", " + c.line.strDialoutAnnounceMessage +
        ", " + c.line.strDialoutScript + ", " + c.line.strDialoutOnAnswerMachine + ", " + c.line.strDialoutRvList;
}

std::int16_t MoveToFile_LineStateDialout(LineContext& c, const std::string& code) {
    auto step = [&](auto&& body) {
        ProcGuard g("MoveToFile_LineStateDialout");
        g.Run(body, [&](const std::string& err) {
            c.e.TraceLogError(c.lineId, "MoveToFile_LineStateDialout_Error line=" + g.LineText() + ", err=" + err);
        });
    };
    const bool contacted = code == "Contacted_AM" || code == "Contacted_Human" || code == "Contacted_Pager";
    c.line.iDialoutFinalRecorded = 1;
    step([&] {
        if (contacted && c.e.settings.GetIniString("HVDialer", "DeleteDbEntryOnConnect") != "no")
            DialListDbDelete(c.e, c.line.lDialoutQueueId, c.line.strDialoutQueueSource);
    });
    step([&] { DialoutResultFileAppend(c.e, DialoutResultLine(c), code); });
    step([&] { AppendRV_NotSavedOnly(c, "OutDial_Result", code); });
    if (contacted) return 0;
    step([&] {
        c.ClearTimer();
        const std::string command = c.line.strDialoutOnNotConnected;
        if (!command.empty()) RunOnNotConnected(c, command);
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
