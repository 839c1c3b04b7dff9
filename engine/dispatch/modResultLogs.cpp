#include "dispatch/modResultLogs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <engine/HvEngine.h>

#include "line/CallFlowSupport.h"
#include "line/ProcGuard.h"

namespace engine {

namespace {

// One record a line: CR and LF inside the texts become blanks.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string Stamp() { return vbrt::FormatDate(hvcommon::Clock::Now(), "mmddhhnnss"); }

// Appends one line; false (with errno's text) when the file cannot be opened.
bool AppendLine(const std::string& designPath, const std::string& text, std::string& error, bool& writeFailed) {
    writeFailed = false;
    const std::string fs = hvcommon::ToFsPath(designPath);
    std::FILE* f = std::fopen(fs.c_str(), "ab");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    const std::string line = OneLine(text) + "\r\n";
    const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    const bool closed = std::fclose(f) == 0;
    writeFailed = !ok || !closed;
    return true;
}

// Writes one of the three files: the name, then once the fall-back name.
// False when the procedure is to stop.
bool WriteOne(HvEngine& e, const std::string& file, const std::string& ext, const std::string& text,
              const std::string& messageHead) {
    std::string error;
    bool writeFailed = false;
    if (!AppendLine(file, text, error, writeFailed)) {
        e.TraceLogError(0, messageHead + file + "] " + error);
        const std::string second = file + "." + Stamp() + ext;
        if (!AppendLine(second, text, error, writeFailed)) {
            e.TraceLogError(0, messageHead + second + "] " + error);
            return false;
        }
    }
    return !writeFailed;
}

void Rotate(HvEngine& e, const std::string& base) {
    std::error_code ec;
    const std::string hvl = hvcommon::ToFsPath(base + ".hvl");
    const std::uintmax_t size = std::filesystem::file_size(hvl, ec);
    if (ec || size <= kResultLogRotateBytes) return;
    const std::string suffix = "_bak" + Stamp();
    for (const char* ext : {".hvl", ".csv", ".xml"}) {
        const std::string from = hvcommon::ToFsPath(base + ext);
        if (!std::filesystem::exists(from, ec)) continue;
        const std::string to = hvcommon::ToFsPath(base + suffix + ext);
        if (std::filesystem::exists(to, ec)) continue; // a failed rotation is ignored
        std::filesystem::rename(from, to, ec);
    }
    e.TraceLog(3, 0, "log   result logs moved to " + base + suffix);
}

std::string BaseOf(const std::string& path) { return path.size() >= 4 ? path.substr(0, path.size() - 4) : ""; }

} // namespace

void WriteScriptLogFiles(HvEngine& e, const std::string& base, const std::string& hvl, const std::string& csv,
                         const std::string& xml) {
    if (callflow::Same(e.log.strIni_Log_Scripts, "off")) {
        e.TraceLog(5, 0, "log   script log files not updated as HV.INI [Log]/Scripts=off");
        return;
    }
    // An error while writing ends the procedure; the later files get nothing.
    ProcGuard g("WriteScriptLogFiles");
    g.Run(
        [&] {
            if (!hvl.empty()) {
                Rotate(e, base);
                if (!WriteOne(e, base + ".hvl", ".hvl", hvl, "Could not write to file [")) return;
            }
            if (!csv.empty() && !WriteOne(e, base + ".csv", ".csv", csv, "Could not write to file: ")) return;
            if (!xml.empty()) WriteOne(e, base + ".xml", ".xml", xml, "Could not write to file: ");
        },
        [](const std::string&) {});
}

void WriteToLogFiles_CurrentScript(LineContext& c) {
    ProcGuard g("WriteToLogFiles_CurrentScript"); // an error ends it unreported
    g.Run(
        [&] {
            if (c.line.iHvsIdx < 1) return;
            const std::string path = c.e.scripts.Hvs(c.line.iHvsIdx).sPath;
            if (path.empty()) return;
            WriteScriptLogFiles(c.e, BaseOf(path), c.line.sRvList, c.line.sRvCsv, c.line.sRvXml);
        },
        [](const std::string&) {});
}

void WriteToLogFiles(LineContext& c) {
    c.line.LogEntryWritten = 1;
    WriteToLogFiles_CurrentScript(c);
    for (int i = 1; i <= c.line.iGosubDepth && i < GosubFrames::kSlots; ++i) {
        GosubFrame& f = c.line.GosubStack[i];
        // Only lists saved by this call's push are written: every push and
        // pop empties its frame, so nothing of an earlier call is left here.
        if (!f.sRvList.empty()) {
            const std::string now = callflow::NowText();
            f.sRvList += "[Hangup in Subscript]{" + now + "}";
            f.sRvCsv += "," + now;
            f.sRvXml += "<Hangup in Subscript>" + now + "</Hangup in Subscript>";
            WriteScriptLogFiles(c.e, BaseOf(f.strReturnHvsPath), f.sRvList, f.sRvCsv, f.sRvXml);
        }
        f = GosubFrame{};
    }
    c.line.iGosubDepth = 0;
}

} // namespace engine
