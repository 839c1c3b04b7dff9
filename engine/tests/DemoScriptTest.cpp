// The starter folder's demo script, walked through on the fake control, and
// the spoken prompts the build makes from dist/prompts/*.list.
#include "EngineOnFake.h"

#include <fstream>
#include <iterator>

#include "dispatch/modRunModule.h"
#include <hvaudio/Wav.h>
#include <hvtts/ReduVoda.h>

using namespace engine;

namespace {

using enginetest::PlayLineTest;

std::string ReadAll(const std::string& fsPath) {
    std::ifstream in(fsPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DemoScript : public PlayLineTest {
protected:
    DemoScript() {
        const std::string source = hvtesting::TempProgramFolder::SourceDir() + "/dist/Scripts/Demo.hvs";
        const std::string text = ReadAll(source);
        EXPECT_FALSE(text.empty()) << source;
        hvs = e.scripts.HvsScriptLoad(nullptr, WriteScript("Demo.hvs", text), hvcommon::kCallerEngine);
        Line().iHvsIdx = hvs;
        for (const char* f : {"DemoWelcome.wav", "DemoMenu.wav", "DemoGoodbye.wav"})
            Touch(std::string("Scripts\\voice\\") + f);
        folder.WriteFile("HV.INI", "[SAPI]\n");
        e.settings.SetIniPath();
        e.ReduVoda1->Start(0, "");
    }
    std::string LastPlayed() {
        const auto calls = Calls("PlayStart");
        if (calls.empty()) return "";
        const auto a = calls.back().find('"'), b = calls.back().find('"', a + 1);
        return calls.back().substr(a + 1, b - a - 1);
    }
};

TEST_F(DemoScript, GreetingMenuSpokenTextGoodbyeAndHangUp) {
    ASSERT_GT(hvs, 0);
    RunModule(Ctx(), M(e.scripts.Hvs(hvs).StartModule), "", "");
    EXPECT_EQ(LastPlayed(), "Scripts\\voice\\DemoWelcome.wav");
    PlayEnds();
    EXPECT_EQ(LastPlayed(), "Scripts\\voice\\DemoMenu.wav");
    EXPECT_EQ(Line().iHvmIdx, M("Menu"));
    fake.zkTel.ClearCalls();
    Key('1');
    EXPECT_EQ(Line().iHvmIdx, M("Spoken"));
    EXPECT_TRUE(Logged("tts   generate start[You pressed 1. This sentence was spoken")) << AllLines();
    ASSERT_TRUE(ServeUntil([&] { return !Calls("PlayStart").empty(); }));
    EXPECT_EQ(LastPlayed(), hvcommon::ProgramFolder() + "\\temp\\tts_1_1.wav");
    PlayEnds();
    EXPECT_EQ(LastPlayed(), "Scripts\\voice\\DemoGoodbye.wav");
    PlayEnds();
    EXPECT_EQ(Line().iState, 900);
    EXPECT_TRUE(Logged("Hangup Module")) << AllLines();
}

TEST_F(DemoScript, KeyTwoDuringTheGreetingEndsTheCallAtOnce) {
    RunModule(Ctx(), M("Greeting"), "", "");
    Key('2');
    EXPECT_EQ(LastPlayed(), "Scripts\\voice\\DemoGoodbye.wav");
    EXPECT_EQ(Calls("PlayStop").size(), 1u);
}

// Every prompt of every list is a spoken 8 kHz WAV in the build's program folder.
TEST(StarterPrompts, EveryListedPromptWasSpokenIntoTheProgramFolder) {
    int prompts = 0;
    for (const auto& list : std::filesystem::directory_iterator(std::string(DIST_PROMPTS_DIR))) {
        if (list.path().extension() != ".list") continue;
        std::ifstream in(list.path());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            std::string name = line.substr(0, line.find('|'));
            for (char& c : name)
                if (c == '\\') c = '/';
            const std::string file = std::string(HV_BIN_DIR_PATH) + "/" + name;
            const std::string bytes = ReadAll(file);
            const auto parsed = hvaudio::ParseWav(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            ASSERT_TRUE(parsed.ok()) << file << ": " << parsed.error();
            const hvaudio::WavInfo& info = parsed.value();
            EXPECT_EQ(info.format.rate, hvtts::kTtsSampleRate) << file;
            EXPECT_GT(info.dataLength, 1600u) << file << " holds less than a tenth of a second of speech";
            ++prompts;
        }
    }
    EXPECT_GE(prompts, 1);
}

} // namespace
