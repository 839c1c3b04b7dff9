// The two database workspaces: made at start-up with the configured account
// or the fallback account, closed and released at shutdown.
#include <gtest/gtest.h>

#include "EngineOnFake.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvdb/Dao.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace {

struct WorkspaceProcessEnded {
    int code;
};

const char* kAccounts =
    "[Log]\nHalvern=20\n[DatabaseWorkspace]\nWorkspaceJetUser=jetuser\n"
    "WorkspaceJEtPassword=s3cretJet\nWorkspaceOdbcUser=odbcuser\nWorkspaceOdbcPassword=s3cretOdbc\n";

// The number of a database error raised by a call; 0 when none is raised.
long ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const hvdb::DbError& err) {
        return err.number();
    }
    return 0;
}

class DbWorkspaces : public ::testing::Test {
protected:
    void SetUp() override {
        hvcommon::Clock::SetFixed(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0));
        engine.endProcess = [](int code) { throw WorkspaceProcessEnded{code}; };
        engine.sleepMs = [](int) {};
        folder.WriteFile("HV.INI", kAccounts);
        // Every workspace made is kept here too, to be looked at after the engine let go of it.
        engine.createWorkspace = [this](const std::string& name, const std::string& user, const std::string& password,
                                        int type) {
            calls.push_back(name + "|" + user + "|" + password + "|" + std::to_string(type));
            if (refuse(user, type)) throw hvdb::DbError(3029, "Not a valid account name or password.", "DAO.DBEngine");
            made.push_back(engine.dbEngine->CreateWorkspace(name, user, password, type));
            return std::make_unique<hvdb::Workspace>(made.back());
        };
    }
    void TearDown() override { hvcommon::Clock::UseSystem(); }
    void LoadSettings() {
        engine.log.LoadLogSettings(engine.settings);
        LoadGeneralIniSettings(engine.settings, engine.log, engine.ini);
    }
    std::vector<std::string> Log() { return hvtesting::ReadTraceLog(hvcommon::Clock::Now()); }

    hvtesting::TempProgramFolder folder;
    enginetest::EngineOnFake onFake;
    HvEngine& engine = onFake.engine;
    std::function<bool(const std::string& user, int type)> refuse = [](const std::string&, int) { return false; };
    std::vector<std::string> calls;
    std::vector<hvdb::Workspace> made;
};

TEST_F(DbWorkspaces, ExistAfterStartAndAreClosedAndReleasedAtShutdown) {
    LoadSettings();
    frmMainStatus frm(engine);
    frm.InitDbWorkspaces();
    EXPECT_EQ(calls, (std::vector<std::string>{"|jetuser|s3cretJet|2", "|odbcuser|s3cretOdbc|1"}));
    ASSERT_NE(engine.wsJet, nullptr);
    ASSERT_NE(engine.wsODBC, nullptr);
    EXPECT_EQ(engine.wsJet->Type(), hvdb::dbUseJet);
    EXPECT_EQ(engine.wsJet->UserName(), "jetuser");
    EXPECT_EQ(engine.wsODBC->Type(), hvdb::dbUseODBC);
    EXPECT_EQ(engine.wsODBC->UserName(), "odbcuser");
    // The Jet workspace works: a database file can be made and used in it.
    const std::string file = hvcommon::ToFsPath("temp\\Scratch.mdb");
    hvdb::Database db = engine.wsJet->CreateDatabase(file);
    db.Execute("CREATE TABLE T (A INTEGER)");
    const hvdb::Workspace jet = *engine.wsJet;
    const hvdb::Workspace odbc = *engine.wsODBC;

    int cancel = 1;
    frm.Form_QueryUnload(cancel, 0);
    EXPECT_EQ(engine.wsJet, nullptr);
    EXPECT_EQ(engine.wsODBC, nullptr);
    hvdb::Workspace closedJet = jet, closedOdbc = odbc;
    EXPECT_EQ(ErrorOf([&] { closedJet.CreateDatabase(hvcommon::ToFsPath("temp\\Other.mdb")); }),
              hvdb::kErrObjectClosed);
    EXPECT_EQ(ErrorOf([&] { closedOdbc.OpenDatabase("AnyDsn"); }), hvdb::kErrObjectClosed);
    EXPECT_EQ(ErrorOf([&] { db.Execute("INSERT INTO T (A) VALUES (1)"); }), hvdb::kErrObjectClosed);
}

TEST_F(DbWorkspaces, FallBackToAdminAndStayUnsetWhenThatFailsToo) {
    const std::string kRefused = "Not a valid account name or password.";
    struct Case {
        const char* what;
        std::function<bool(const std::string&, int)> refuse;
        std::vector<std::string> calls;
        const char* jetUser; // nullptr: unset
        const char* odbcUser;
        std::vector<std::string> log; // after the heading line
    } cases[] = {
        {"configured accounts refused",
         [](const std::string& u, int) { return u != "admin"; },
         {"|jetuser|s3cretJet|2", "|admin||2", "|odbcuser|s3cretOdbc|1", "|admin||1"},
         "admin",
         "admin",
         {"init  Jet workspace not made with the configured account: " + kRefused,
          "init  ODBC workspace not made with the configured account: " + kRefused}},
        {"only the ODBC account refused",
         [](const std::string& u, int t) { return t == hvdb::dbUseODBC && u != "admin"; },
         {"|jetuser|s3cretJet|2", "|odbcuser|s3cretOdbc|1", "|admin||1"},
         "jetuser",
         "admin",
         {"init  ODBC workspace not made with the configured account: " + kRefused}},
        {"every account refused",
         [](const std::string&, int) { return true; },
         {"|jetuser|s3cretJet|2", "|admin||2", "|odbcuser|s3cretOdbc|1", "|admin||1"},
         nullptr,
         nullptr,
         {"init  Jet workspace not made with the configured account: " + kRefused,
          "init  Jet workspace not made with the default account: " + kRefused + "; it stays unset",
          "init  ODBC workspace not made with the configured account: " + kRefused,
          "init  ODBC workspace not made with the default account: " + kRefused + "; it stays unset"}},
    };
    LoadSettings();
    for (const auto& c : cases) {
        refuse = c.refuse;
        calls.clear();
        made.clear();
        const size_t logBefore = Log().size();
        frmMainStatus frm(engine);
        frm.InitDbWorkspaces();
        EXPECT_EQ(calls, c.calls) << c.what;
        ASSERT_EQ(engine.wsJet != nullptr, c.jetUser != nullptr) << c.what;
        ASSERT_EQ(engine.wsODBC != nullptr, c.odbcUser != nullptr) << c.what;
        if (c.jetUser) {
            EXPECT_EQ(engine.wsJet->UserName(), c.jetUser) << c.what;
        }
        if (c.odbcUser) {
            EXPECT_EQ(engine.wsODBC->UserName(), c.odbcUser) << c.what;
        }
        const auto log = Log();
        ASSERT_GE(log.size(), logBefore + 1) << c.what;
        std::vector<std::string> added;
        for (size_t i = logBefore; i < log.size(); ++i) added.push_back(log[i].substr(14));
        std::vector<std::string> expected = {"init  DB Workspaces"};
        expected.insert(expected.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(added, expected) << c.what; // what failed, never the account
        EXPECT_TRUE(hvtesting::FindLines(log, "s3cret").empty()) << c.what;
        EXPECT_TRUE(hvtesting::FindLines(log, "jetuser").empty()) << c.what;
        // The shutdown copes with what is there and leaves nothing behind.
        int cancel = 1;
        frm.Form_QueryUnload(cancel, 0);
        EXPECT_EQ(engine.wsJet, nullptr) << c.what;
        EXPECT_EQ(engine.wsODBC, nullptr) << c.what;
        EXPECT_TRUE(hvtesting::FindLines(Log(), "ERROR").empty()) << c.what;
        for (hvdb::Workspace ws : made)
            EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(hvcommon::ToFsPath("temp\\None.mdb")); }), hvdb::kErrObjectClosed)
                << c.what;
    }
}

TEST_F(DbWorkspaces, StartUpMakesThemAndNoPasswordReachesTheLog) {
    folder.WriteBoardConfig("<Config/>");
    hvtesting::ScriptedDialogs dialogs(
        {hvcommon::DialogAnswer::Button(hvcommon::vbOK), hvcommon::DialogAnswer::Button(hvcommon::vbOK)});
    engine.commandLine = "-hide";
    frmMainStatus frm(engine);
    EXPECT_THROW(frm.Form_Load(), WorkspaceProcessEnded); // not configured: start-up ends through the whole shutdown
    EXPECT_EQ(calls, (std::vector<std::string>{"|jetuser|s3cretJet|2", "|odbcuser|s3cretOdbc|1"}));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(ErrorOf([&] { made[0].OpenDatabase(hvcommon::ToFsPath("temp\\None.mdb")); }), hvdb::kErrObjectClosed);
    const auto log = Log();
    EXPECT_EQ(hvtesting::FindLines(log, "init  DB Workspaces").size(), 1u);
    EXPECT_TRUE(hvtesting::FindLines(log, "s3cret").empty());
    EXPECT_FALSE(hvtesting::FindLines(log, "Stopping Halvern (Dialogic) end").empty());
}

} // namespace
