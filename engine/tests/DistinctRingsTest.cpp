// The distinctive-ring patterns of a line configuration file, read into a
// device record, and their reading when a channel opens.
#include <gtest/gtest.h>

#include "EngineOnFake.h"
#include "startup/modXmlConfig.h"
#include <engine/HvEngine.h>
#include <engine/frmMainStatus.h>
#include <hvcommon/HvClock.h>
#include <hvcommon/HvPaths.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/TempProgramFolder.h>

using namespace engine;

namespace {

struct Cadence {
    std::int32_t On, OnDev, Off, OffDev, Period, Tolerance;
    bool operator==(const Cadence&) const = default;
};

struct Pattern {
    std::string Name, Id;
    std::vector<Cadence> Cadences;
};

// "<Cadence>" with the four values; a negative value leaves that child out.
std::string CadenceXml(int on, int onDev, int off, int offDev) {
    std::string s = "<Cadence>";
    auto add = [&](const char* name, int v) {
        if (v >= 0) s += std::string("<") + name + ">" + std::to_string(v) + "</" + name + ">";
    };
    add("On", on);
    add("OnDev", onDev);
    add("Off", off);
    add("OffDev", offDev);
    return s + "</Cadence>";
}

std::string PatternXml(const std::string& name, const std::string& id, const std::string& cadences) {
    return "<DistinctRing><Name>" + name + "</Name><Id>" + id + "</Id>" + cadences + "</DistinctRing>";
}

std::string Rings(const std::string& patterns) {
    return "<ConfigLine><Board>x</Board><DistinctiveRings>" + patterns + "</DistinctiveRings></ConfigLine>";
}

std::string Repeat(int times, const std::function<std::string(int)>& make) {
    std::string s;
    for (int i = 1; i <= times; ++i) s += make(i);
    return s;
}

class DistinctRings : public ::testing::Test {
protected:
    void SetUp() override {
        hvcommon::Clock::SetFixed(hvcommon::VbDateFromParts(2025, 3, 14, 9, 30, 0));
        folder.WriteFile("HV.INI", "[Log]\nHalvern=20\n");
        engine.log.LoadLogSettings(engine.settings);
    }
    void TearDown() override { hvcommon::Clock::UseSystem(); }

    // The log lines written since the last call, without time and line-id column.
    std::vector<std::string> NewLogLines() {
        const auto all = hvtesting::ReadTraceLog(hvcommon::Clock::Now());
        std::vector<std::string> out;
        for (size_t i = seen_; i < all.size(); ++i) out.push_back(all[i].substr(14));
        seen_ = all.size();
        return out;
    }

    static std::vector<Pattern> Stored(const IvrDevState& dev, int patterns) {
        std::vector<Pattern> out;
        for (int r = 1; r <= patterns; ++r) {
            const DistinctRingDef& d = dev.DistinctRings[static_cast<std::size_t>(r)];
            Pattern p{d.Name, d.Id, {}};
            for (int c = 1; c <= 20 && d.Cadences[static_cast<size_t>(c)].Period != 0; ++c) {
                const DistinctRingCadence& k = d.Cadences[static_cast<size_t>(c)];
                p.Cadences.push_back({k.On, k.OnDev, k.Off, k.OffDev, k.Period, k.Tolerance});
            }
            out.push_back(p);
        }
        return out;
    }

    hvtesting::TempProgramFolder folder;
    enginetest::EngineOnFake onFake;
    HvEngine& engine = onFake.engine;
    size_t seen_ = 0;
};

TEST_F(DistinctRings, FilesWithoutPatterns) {
    folder.WriteFile("data\\NoRings.xml", "<ConfigLine><Board>x</Board></ConfigLine>");
    folder.WriteFile("data\\Empty.xml", "<ConfigLine><DistinctiveRings/></ConfigLine>");
    folder.WriteFile("data\\Broken.xml", "<ConfigLine><DistinctiveRings></ConfigLine>\n");
    const std::string brokenUrl = hvcommon::ToFsPath("data\\Broken.xml");
    struct Case {
        const char* file;
        std::vector<std::string> log;
    } cases[] = {
        {"",
         {"init  load Distinct Ring definitions start []",
          "init  load Distinct Ring definitions. Config file not specified:[]"}},
        {"data\\Missing.xml",
         {"init  load Distinct Ring definitions start [data\\Missing.xml]",
          "init  load Distinct Ring definitions. Config file not found:[data\\Missing.xml]"}},
        {"data\\NoRings.xml",
         {"init  load Distinct Ring definitions start [data\\NoRings.xml]",
          "init  distinct ring definitions not specified in [data\\NoRings.xml]"}},
        {"data\\Empty.xml",
         {"init  load Distinct Ring definitions start [data\\Empty.xml]", "init  distinct ring definitions found:0",
          "init  load Distinct Ring definitions end"}},
        {"data\\Broken.xml",
         {"init  load Distinct Ring definitions start [data\\Broken.xml]",
          "ERROR  load distinct rings -119:End tag does not match the start tag, or a tag was not closed. (" +
              brokenUrl + ":32:1:33)[<ConfigLine><DistinctiveRings></ConfigLine>]"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadDistinctRingDefinitionsIntoIvrDevState(engine, 1, c.file), "") << c.file;
        EXPECT_EQ(NewLogLines(), c.log) << c.file;
        EXPECT_EQ(engine.ivrDevState[0].DistinctRings[1].Name, "") << c.file;
    }
}

TEST_F(DistinctRings, PatternsCadencesPeriodsAndTolerances) {
    struct Case {
        const char* what;
        std::string xml;
        std::vector<Pattern> stored;
        std::vector<std::string> log;
    } cases[] = {
        {"one pattern",
         Rings("<!-- the office line -->" + PatternXml("Office", "7", CadenceXml(80, 10, 400, 40))),
         {{"Office", "7", {{80, 10, 400, 40, 480, 50}}}},
         {"init  distinct ring definitions found:1", "init  ring 1 [Office] cadences defined:1",
          "init  distinct ring 1 [Office] cadence 1 [80:10,400:40][480:50]"}},
        {"several patterns, several cadences",
         Rings(PatternXml("Short", "A", CadenceXml(40, 5, 20, 5) + CadenceXml(40, 5, 300, 30)) +
               PatternXml("Long", "B", CadenceXml(200, 20, 400, 40)) + PatternXml("None", "C", "")),
         {{"Short", "A", {{40, 5, 20, 5, 60, 10}, {40, 5, 300, 30, 340, 35}}},
          {"Long", "B", {{200, 20, 400, 40, 600, 60}}},
          {"None", "C", {}}},
         {"init  distinct ring definitions found:3", "init  ring 1 [Short] cadences defined:2",
          "init  distinct ring 1 [Short] cadence 1 [40:5,20:5][60:10]",
          "init  distinct ring 1 [Short] cadence 2 [40:5,300:30][340:35]", "init  ring 2 [Long] cadences defined:1",
          "init  distinct ring 2 [Long] cadence 1 [200:20,400:40][600:60]", "init  ring 3 [None] cadences defined:0"}},
        {"a value of 0 is reported and used",
         Rings(PatternXml("Quiet", "Q", CadenceXml(80, 10, 400, 0))),
         {{"Quiet", "Q", {{80, 10, 400, 0, 480, 10}}}},
         {"init  distinct ring definitions found:1", "init  ring 1 [Quiet] cadences defined:1",
          "ERROR  init  ring 1 [Quiet] cadence 1 - no setting should be 0",
          "init  distinct ring 1 [Quiet] cadence 1 [80:10,400:0][480:10]"}},
        {"missing and unreadable values keep what the slot held",
         Rings(PatternXml("Kept", "K",
                          CadenceXml(90, -1, 300, 30) +
                              "<Cadence><On>x</On><OnDev>4</OnDev><Off>100</Off><OffDev>9</OffDev>"
                              "</Cadence>")),
         {{"Kept", "K", {{90, 7, 300, 30, 390, 37}, {55, 4, 100, 9, 155, 13}}}},
         {"init  distinct ring definitions found:1", "init  ring 1 [Kept] cadences defined:2",
          "init  distinct ring 1 [Kept] cadence 1 [90:7,300:30][390:37]",
          "init  distinct ring 1 [Kept] cadence 2 [55:4,100:9][155:13]"}},
    };
    for (const auto& c : cases) {
        enginetest::EngineOnFake onFresh;
        HvEngine& fresh = onFresh.engine;
        fresh.log.LoadLogSettings(fresh.settings);
        // What the slots held before: only the missing values must show it.
        fresh.ivrDevState[2].DistinctRings[1].Cadences[1].OnDev = 7;
        fresh.ivrDevState[2].DistinctRings[1].Cadences[2].On = 55;
        folder.WriteFile("data\\Line3.xml", c.xml);
        NewLogLines();
        EXPECT_EQ(LoadDistinctRingDefinitionsIntoIvrDevState(fresh, 3, "data\\Line3.xml"), "") << c.what;
        std::vector<std::string> log = {"init  load Distinct Ring definitions start [data\\Line3.xml]"};
        log.insert(log.end(), c.log.begin(), c.log.end());
        log.push_back("init  load Distinct Ring definitions end");
        EXPECT_EQ(NewLogLines(), log) << c.what;
        const auto stored = Stored(fresh.ivrDevState[2], static_cast<int>(c.stored.size()));
        ASSERT_EQ(stored.size(), c.stored.size()) << c.what;
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].Name, c.stored[i].Name) << c.what;
            EXPECT_EQ(stored[i].Id, c.stored[i].Id) << c.what;
            EXPECT_EQ(stored[i].Cadences, c.stored[i].Cadences) << c.what << " pattern " << i + 1;
        }
        EXPECT_EQ(fresh.ivrDevState[2].DistinctRings[static_cast<size_t>(c.stored.size() + 1)].Name, "") << c.what;
        EXPECT_EQ(fresh.ivrDevState[1].DistinctRings[1].Name, "") << c.what; // only device 3 is filled
    }
}

// A definition the records cannot hold ends the reading with an error line;
// what was stored before it stays.
TEST_F(DistinctRings, DefinitionsBeyondTheRecordsEndTheReading) {
    const std::string oneCadence = CadenceXml(40, 4, 200, 20);
    struct Case {
        const char* what;
        std::string xml;
        int patternsKept;
        std::string lastPatternKept;
        bool twentyCadencesKept;
        std::string nextName; // the name in the slot after the last one kept
        std::string error;
    } cases[] = {
        {"21 patterns", Rings(Repeat(21, [&](int i) { return PatternXml("P" + std::to_string(i), "", oneCadence); })),
         20, "P20", false, "",
         "ERROR  eh_LoadDistinctRingDefinitionsIntoIvrDevState line=40, err=[Subscript out of range]"},
        {"21 cadences in the first pattern",
         Rings(PatternXml("Many", "M", Repeat(21, [&](int) { return oneCadence; })) +
               PatternXml("Second", "S", oneCadence)),
         1, "Many", true, "",
         "ERROR  eh_LoadDistinctRingDefinitionsIntoIvrDevState line=60, err=[Subscript out of range]"},
        {"a pattern without a name",
         Rings(PatternXml("First", "F", oneCadence) + "<DistinctRing><Id>2</Id>" + oneCadence + "</DistinctRing>"), 1,
         "First", false, "",
         "ERROR  eh_LoadDistinctRingDefinitionsIntoIvrDevState line=40, err=[Object variable or With block variable "
         "not set]"},
        {"a pattern without an id", Rings("<DistinctRing><Name>NoId</Name>" + oneCadence + "</DistinctRing>"), 0, "",
         false, "NoId",
         "ERROR  eh_LoadDistinctRingDefinitionsIntoIvrDevState line=50, err=[Object variable or With block variable "
         "not set]"},
    };
    for (const auto& c : cases) {
        enginetest::EngineOnFake onFresh;
        HvEngine& fresh = onFresh.engine;
        fresh.log.LoadLogSettings(fresh.settings);
        folder.WriteFile("data\\Line.xml", c.xml);
        NewLogLines();
        EXPECT_EQ(LoadDistinctRingDefinitionsIntoIvrDevState(fresh, 1, "data\\Line.xml"), "") << c.what;
        const auto log = NewLogLines();
        ASSERT_FALSE(log.empty()) << c.what;
        EXPECT_EQ(log.back(), c.error) << c.what; // and no end line after it
        const IvrDevState& dev = fresh.ivrDevState[0];
        if (c.patternsKept > 0) {
            EXPECT_EQ(dev.DistinctRings[static_cast<size_t>(c.patternsKept)].Name, c.lastPatternKept) << c.what;
            EXPECT_EQ(dev.DistinctRings[static_cast<size_t>(c.patternsKept)].Cadences[1].Period, 240) << c.what;
        }
        if (c.patternsKept < 20) {
            EXPECT_EQ(dev.DistinctRings[static_cast<size_t>(c.patternsKept + 1)].Name, c.nextName) << c.what;
        }
        EXPECT_EQ(dev.DistinctRings[1].Cadences[20].Period, c.twentyCadencesKept ? 240 : 0) << c.what;
    }
}

TEST_F(DistinctRings, AnOpenedChannelGetsThePatternsOfItsLineConfiguration) {
    folder.WriteBoardConfig("<Config>"
                            "<Channel><Name>dxxxB1C1</Name><ConfigLine>data\\Office.xml</ConfigLine></Channel>"
                            "<Channel><Name>dxxxB1C2</Name></Channel></Config>");
    folder.WriteFile("data\\Office.xml", Rings(PatternXml("Office", "1", CadenceXml(80, 10, 400, 40))));
    folder.WriteFile("data\\ConfigLine.xml", Rings(PatternXml("Default", "2", CadenceXml(50, 5, 50, 5))));
    onFake.zkTel.Answer("LineOpenDialogic", "14");
    onFake.zkTel.Answer("LineOpenDialogic", "15");
    frmMainStatus frm(engine);
    EXPECT_EQ(LoadXmlConfigAndOpenChannels(engine, frm.gridMainStatus), 2);
    const std::string defaultFile = hvcommon::ProgramFolder() + "\\data\\ConfigLine.xml";
    EXPECT_EQ(onFake.zkTel.CallTexts("SetParam"),
              (std::vector<std::string>{R"(SetParam(14, "ConfigLine_Filename", "data\Office.xml", 0))",
                                        R"(SetParam(15, "ConfigLine_Filename", ")" + defaultFile + R"(", 0))"}));
    EXPECT_EQ(engine.ivrDevState[0].DistinctRings[1].Name, "Office");
    EXPECT_EQ(engine.ivrDevState[0].DistinctRings[1].Cadences[1].Period, 480);
    EXPECT_EQ(engine.ivrDevState[1].DistinctRings[1].Name, "Default");
    EXPECT_EQ(engine.ivrDevState[1].DistinctRings[1].Cadences[1].Tolerance, 10);
    const auto log = NewLogLines();
    EXPECT_EQ(hvtesting::FindLines(log, "init  load Distinct Ring definitions start [" + defaultFile + "]").size(), 1u);
}

} // namespace
