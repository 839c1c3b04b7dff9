#pragma once
// The engine object: owns, for the life of the process, the settings module,
// the trace log, the settings variables, the line and device tables, the
// controls and the state that start-up and shutdown keep. Each test makes a
// fresh one.
//
// The engine is given its controls: the telephony control (the program
// takes it from the control library) and the speech control.
//
// Threads: the engine and everything it owns belong to the main thread (the
// thread of the Qt event loop). The controls' events reach zkTel1Events
// there, the main window's timers tick there and CommandLink's requests are
// served there; nothing in the engine is locked. A call that yields to the
// event loop may re-enter the call flow on any line: the module runner's
// hvcommon::DoEvents() before each module start, the waits through sleepMs
// (start-up, the channels' opening and closing, the database query's wait,
// the staged exit) and the play of a text file (modPlay, a DoEvents after
// each line). A caller of one of those re-reads its line's record and state
// after it returns. The one other thread is the outside dial-out queue's
// worker (dialout/DialListAdo.h), which posts its ends back to the main
// thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <engine/LineTables.h>
#include <engine/modIniSettings.h>
#include <hvcommon/modHvsStore.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>

namespace zktel {
class DzkTel;
}
namespace hvtts {
class ReduVoda;
}
namespace hvdb {
class DBEngine;
class Workspace;
} // namespace hvdb
namespace hvcommon {
class CRegistry;
}
namespace vbscript {
class ScriptControl;
}

namespace engine {

class zkTel1Events;
class frmMainStatus;
class LineDisplay;
class IHalvernEventNotify;
class CommandLinkService;
class ModuleRegistry;
struct DialoutState;
class PbxCtiLink;
class StatusLink;
class CtiTcpLink;
class ScriptSerialPort;
struct VoicemailState;

class HvEngine {
public:
    // zkTel: the telephony control; tts: the speech control; both required.
    HvEngine(std::unique_ptr<zktel::DzkTel> zkTel, std::unique_ptr<hvtts::ReduVoda> tts);
    ~HvEngine();
    HvEngine(const HvEngine&) = delete;
    HvEngine& operator=(const HvEngine&) = delete;

    // --- settings and logs ------------------------------------------------
    hvcommon::modSettings settings;
    hvcommon::modLog log;
    IniSettings ini;
    // The command line after the program name, joined with blanks.
    std::string commandLine;
    // Lines the start-up writes to the trace after its banner (what the
    // program chose before the engine had a log).
    std::vector<std::string> startupNotes;

    // --- tables -------------------------------------------------------------
    // The script and module records and their pools.
    hvcommon::ScriptStore scripts;
    // The line, device and channel tables; a record is made when it is first
    // reached.
    engine::RecordTable<LineState, kMaxLineId + 1> lineState; // 0..2000
    engine::RecordTable<IvrDevState, kMaxIvrDevices> ivrDevState; // 0..499
    engine::RecordTable<ChannelConfig, kMaxChannelConfigs> channelConfig; // 0..299
    std::int16_t iLineDevicesControlled = 0;
    std::int16_t iChannelConfigCount = 0;
    std::int16_t iLineIdLowest = -1;
    std::int16_t iLineIdHighest = -1;
    // The per-line event timers and the periodic timers' settings.
    TimerLibState timerLib;
    // The modification time text of data\VmBoxList.xml when it was last loaded.
    std::string sVmBoxListFileDate;
    // The voicemail boxes, the e-mail queue and the voicemail operations'
    // pending work (voicemail/VmailLib.h), made when first needed.
    std::unique_ptr<VoicemailState> voicemail;

    // --- start-up and shutdown state ---------------------------------------
    std::string strVersionText;
    std::string strApiMode;
    std::string strTempFolder;
    std::string strAssistingApp;
    std::string sPathVmWelc, sPathVmSave;
    bool bRestartRequested = false;
    std::int16_t iOutDialQueOutdated = 0;
    bool bEventNotifierCreated = false;
    // Set by the shutdown just before the control's Shutdown, and never
    // cleared: from then on no line reaches the control. The shutdown still
    // serves the event loop, and what it brings (the control's and the
    // speech control's events still queued, a line timer's tick, a module
    // start resumed after the shutdown ran inside its wait) is dropped where
    // it enters the call flow: the event intake, ScriptEventCode, RunModule
    // and HangupCall.
    bool bControlShutDown = false;

    // --- services -------------------------------------------------------------
    // The automation event source and the link that serves CommandLink
    // (made by start-up, released at unload; the link only when it could listen).
    std::unique_ptr<IHalvernEventNotify> SourceOfAllEvents;
    std::unique_ptr<CommandLinkService> commandLinkService;
    // The outside links, each made by its start-up step (the script serial
    // port at its first use): the PBX serial CTI link, the TCP status link,
    // the TCP CTI link and the script serial port.
    std::unique_ptr<PbxCtiLink> pbxCti;
    std::unique_ptr<StatusLink> statusLink;
    std::unique_ptr<CtiTcpLink> ctiLink;
    std::unique_ptr<ScriptSerialPort> scriptSerial;
    // The database engine and the two workspaces the database-query module
    // opens its databases in; a workspace that could not be made stays unset.
    std::unique_ptr<hvdb::DBEngine> dbEngine;
    std::unique_ptr<hvdb::Workspace> wsJet;
    std::unique_ptr<hvdb::Workspace> wsODBC;
    // How a workspace is made (name, user, password, type); tests replace it.
    std::function<std::unique_ptr<hvdb::Workspace>(const std::string&, const std::string&, const std::string&, int)>
        createWorkspace;
    std::unique_ptr<hvcommon::CRegistry> registry; // the shared registry object
    std::unique_ptr<DialoutState> dialout; // the dial-out queue (dialout/DialListDb.h)
    // The script control that evaluates expressions for every line, made
    // when it is first needed.
    std::unique_ptr<vbscript::ScriptControl> ScriptControl1;
    // The module types and line states the call flow dispatches on: the
    // built-in ones from construction; tests may register more.
    ModuleRegistry& modules() { return *modules_; }
    // What the process does when it must wait; tests replace it.
    std::function<void(int ms)> sleepMs;

    // --- controls and windows -------------------------------------------------
    std::unique_ptr<zktel::DzkTel> zkTel1;
    std::unique_ptr<hvtts::ReduVoda> ReduVoda1;
    // The listener of both controls' events.
    zkTel1Events& events() { return *events_; }
    // The main window while it exists (it sets and clears this itself): its
    // grid, timers and handlers for the rest of the engine.
    frmMainStatus* frmMain = nullptr;
    // The display the call flow shows its lines' status on (the main window
    // while it exists, which sets and clears this with frmMain).
    LineDisplay* display = nullptr;

    // --- the end of the process ----------------------------------------------
    // Ends the process: marks the engine as ending (start-up and shutdown
    // steps no longer run) and then runs endProcess, which by default asks
    // the event loop to end, so that the program returns from its entry and
    // every object is destroyed in order. Tests replace endProcess.
    void EndProcess(int exitCode);
    bool Ending() const { return ending_; }
    int ExitCode() const { return exitCode_; }
    std::function<void(int exitCode)> endProcess;

    void TraceLog(std::int32_t level, std::int32_t lineId, const std::string& text) {
        log.TraceLog(level, lineId, text);
    }
    void TraceLogError(std::int32_t lineId, const std::string& text) { log.TraceLogError(lineId, text); }
    void TraceLogWrite(std::int32_t level, std::int32_t lineId, const std::string& text) {
        log.TraceLogWrite(level, lineId, text);
    }

    // A line record, made when first reached; nullptr above 2000 or below 0.
    LineState* Line(std::int32_t lineId);

private:
    std::unique_ptr<ModuleRegistry> modules_;
    std::unique_ptr<zkTel1Events> events_;
    bool ending_ = false;
    int exitCode_ = 0;
};

} // namespace engine
