#pragma once
// The engine object: owns, for the life of the process, the settings module,
// the trace log, the settings variables, the line and device tables, the
// controls and the state that start-up and shutdown keep. Each test makes a
// fresh one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <engine/LineTables.h>
#include <engine/ReduVoda.h>
#include <engine/modIniSettings.h>
#include <hvcommon/CRegistry.h>
#include <hvcommon/modHvsStore.h>
#include <hvcommon/modLog.h>
#include <hvcommon/modSettings.h>
#include <hvdb/Dao.h>
#include <zktel/DzkTel.h>

class HvEngine {
public:
    HvEngine();
    ~HvEngine();

    hvcommon::modSettings settings;
    hvcommon::modLog log;
    IniSettings ini;

    // The script and module records and their pools.
    hvcommon::ScriptStore scripts;

    // Tables, sized once.
    std::vector<LineState> lineState; // 0..2000
    std::vector<IvrDevState> ivrDevState; // 0..499
    std::vector<ChannelConfig> channelConfig; // 0..299
    std::int16_t iLineDevicesControlled = 0;
    std::int16_t iChannelConfigCount = 0;
    std::int16_t iLineIdLowest = -1;
    std::int16_t iLineIdHighest = -1;

    // Start-up and shutdown state.
    std::string strVersionText;
    std::string strApiMode;
    std::string strTempFolder;
    std::string strAssistingApp;
    std::string sPathVmWelc, sPathVmSave;
    bool bRestartRequested = false;
    std::int16_t iOutDialQueOutdated = 0;
    bool bEventNotifierCreated = false;
    // The database engine and the two workspaces the database-query module
    // opens its databases in; a workspace that could not be made stays unset.
    hvdb::DBEngine dbEngine;
    std::optional<hvdb::Workspace> wsJet;
    std::optional<hvdb::Workspace> wsODBC;
    // How a workspace is made (name, user, password, type); tests replace it.
    std::function<hvdb::Workspace(const std::string&, const std::string&, const std::string&, int)> createWorkspace;
    std::unique_ptr<hvcommon::CRegistry> registry; // the shared registry object

    // The controls.
    std::unique_ptr<DzkTel> zkTel1;
    std::unique_ptr<ReduVoda> ReduVoda1;

    // The command line after the program name, joined with blanks.
    std::string commandLine;

    // What the process does when it must wait or end; tests replace them.
    std::function<void(int ms)> sleepMs;
    std::function<void(int exitCode)> endProcess;

    void TraceLog(std::int32_t level, std::int32_t lineId, const std::string& text) {
        log.TraceLog(level, lineId, text);
    }
    void TraceLogError(std::int32_t lineId, const std::string& text) { log.TraceLogError(lineId, text); }
    void TraceLogWrite(std::int32_t level, std::int32_t lineId, const std::string& text) {
        log.TraceLogWrite(level, lineId, text);
    }

    // A checked access to a line record; nullptr above 2000 or below 0.
    LineState* Line(std::int32_t lineId);
};
