#pragma once
// A line with a call in progress running modules of one script written by the
// test: the targets Yes, No, T, K and Err are Transfer Call modules, which
// only wait, so a test sees which path a module took. The database
// workspaces are made, the script host is the built hvscript.
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "CallFlowFixture.h"
#include "dispatch/modResultVars.h"
#include "dispatch/modRunModule.h"
#include "dispatch/modRvReplace.h"
#include "dispatch/modScriptEventCode.h"
#include "startup/modScriptReload.h"
#include <hvdb/Dao.h>
#include <hvwin/Process.h>

using namespace engine;

namespace enginetest {

class ModuleWorkTest : public CallFlowTest {
protected:
    std::int16_t hvs = 0;
    int loads_ = 0;

    ModuleWorkTest() {
        e.wsJet = e.createWorkspace("", "admin", "", hvdb::dbUseJet);
        e.wsODBC = e.createWorkspace("", "admin", "", hvdb::dbUseODBC);
        e.ini.strIni_VBScript_ShellHandler = HVSCRIPT_PATH;
        e.ini.sngIni_VBScript_CheckOnState_Timeout = 1;
        e.ini.iIni_HvConfig_DDEtimeout = 30;
        e.ini.bIni_VBScript_UseSafeSubset = true;
        Line().lCallState = 256; // connected
    }
    ~ModuleWorkTest() override {
        // No child of a test outlives it.
        const int pid = static_cast<int>(Line().dShellId != 0 ? Line().dShellId : Line().lProcessHandle);
        if (pid > 0) (void)hvwin::TerminateProcess(pid);
    }

    // Loads a script of these modules and the targets; the line runs it.
    void Load(const std::string& modules) {
        std::string text = "Version=5.0\r\nStartModule=Yes\r\n" + modules;
        for (const char* target : {"Yes", "No", "T", "K", "Err"})
            text += std::string("[") + target + "]\r\nType=Transfer Call\r\nPosition=1,1\r\n";
        // A script of its own each time: a loaded script is not read again.
        const std::string path = WriteScript("Modules" + std::to_string(++loads_) + ".hvs", text);
        hvs = LoadHvsForIvrDev(e, path, 1, 0);
        ASSERT_GT(hvs, 0) << AllLines();
        e.ivrDevState[0].iDevHvsIdx = hvs;
        Line().iHvsIdx = hvs;
        Line().iHvmIdx = 0;
        LineRV_Clear(e, kLine);
    }
    hvcommon::HvmRecord& Hvm(const std::string& title) {
        const std::int16_t m = Module(hvs, title);
        EXPECT_GT(m, 0) << title;
        return e.scripts.Hvm(m);
    }
    void Run(const std::string& title) {
        Line().iImmediateModulesInRow = 0;
        RunModule(e, kLine, Module(hvs, title), "", "");
    }
    std::string Current() { return Line().iHvmIdx > 0 ? e.scripts.Hvm(Line().iHvmIdx).Title : ""; }
    void Event(std::int32_t code) {
        ScriptEventCode(e, kLine, code,
                        code < 128 ? std::string(1, static_cast<char>(code))
                                   : EventCodeName(static_cast<std::int16_t>(code)),
                        0, 0, 0, "", "", "");
    }
    void Poll() { Event(ev::TIMEOUT_CHECKONSTATE); }
    // A variable as substitution sees it.
    std::string Rv(const std::string& name) {
        std::string t = "$RV[" + name + "]";
        RvReplace(e, kLine, t);
        return t;
    }
    int Task() const { return static_cast<int>(const_cast<ModuleWorkTest*>(this)->Line().lProcessHandle); }
    // Waits for the started task to end on its own (a process, not a timer).
    void WaitForTask() {
        ASSERT_GT(Task(), 0);
        ASSERT_EQ(hvwin::WaitForProcess(Task(), std::chrono::seconds(30)), hvwin::WaitResult::Ended);
    }
    // A small program (a shell script run by its #! line) in the program
    // folder's tools folder; its path in the system's form.
    std::string Program(const std::string& name, const std::string& body) {
        const std::string path = "tools\\" + name;
        folder.WriteFile(path, "#!/bin/sh\n" + body + "\n", hvtesting::LineEnds::AsGiven);
        ::chmod(folder.Path(path).c_str(), 0700);
        return path;
    }
    bool Exists(const std::string& designPath) { return std::filesystem::exists(folder.Path(designPath)); }
};

} // namespace enginetest
