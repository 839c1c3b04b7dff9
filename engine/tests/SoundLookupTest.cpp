// Sound-file look-up: the places a prompt is searched in, the dialled-number
// variant, the .vox retry and the not-found prompt.
#include "EngineOnFake.h"

#include "line/modResultVars.h"
#include "line/modSoundFiles.h"

using namespace engine;

namespace {

using enginetest::PlayLineTest;

class SoundLookup : public PlayLineTest {
protected:
    SoundLookup() { LoadScript("Look.hvs", "Version=5.0\n[Menu]\nType=Play\n\nPosition=1,1\n"); }
    // {S} stands for the script folder, {V} for the system voice folder.
    std::string Expand(std::string text) {
        for (auto [token, value] : {std::pair<std::string, std::string>{"{S}", "Scripts\\"}, {"{V}", SysVoice()}}) {
            for (auto p = text.find(token); p != std::string::npos; p = text.find(token))
                text.replace(p, token.size(), value);
        }
        return text;
    }
};

TEST_F(SoundLookup, PlacesInOrderWithTheDialledNumberVariantAfterEachName) {
    struct Case {
        std::vector<const char*> files; // in the system's form, relative to the program folder
        const char* dnis;
        const char* name;
        const char* expect;
        const char* trace; // a trace line part the case writes, or ""
    } cases[] = {
        // in every place the unchanged name comes before its variant
        {{"Scripts\\welcome.wav", "Scripts\\welcome_555.wav"}, "555", "welcome.wav", "{S}welcome.wav", ""},
        {{"Scripts\\welcome_555.wav"}, "555", "welcome.wav", "{S}welcome_555.wav", ""},
        {{"Scripts\\welcome_555.wav"}, " 555 ", "welcome.wav", "{S}welcome_555.wav", ""}, // the number trimmed
        {{"Scripts\\welcome_555.wav"}, "", "welcome.wav", "{V}SoundFileNotFound.wav", "(vox tried as well)"},
        {{"system\\voice\\menu_555.wav", "system\\voice\\menu.vox"}, "555", "menu.wav", "{V}menu_555.wav", ""},
        // the name itself, relative to the program folder, before any folder
        {{"prompts\\a.wav", "Scripts\\prompts\\a.wav"}, "", "prompts\\a.wav", "prompts\\a.wav", ""},
        {{"Scripts\\prompts\\a.wav", "Scripts\\a.wav"}, "", "prompts\\a.wav", "{S}prompts\\a.wav", ""},
        // the file part in the script folder, then in its voice folder
        {{"Scripts\\voice\\intro.wav"}, "", "C:\\Other\\intro.wav", "{S}voice\\intro.wav", ""},
        {{"Scripts\\intro.wav", "Scripts\\voice\\intro.wav"}, "", "C:\\Other\\intro.wav", "{S}intro.wav", ""},
        {{"Scripts\\voice\\intro.wav", "system\\voice\\intro.wav"}, "", "intro.wav", "{S}voice\\intro.wav", ""},
        // the .vox retry and the fallback
        {{"system\\voice\\intro.vox"}, "", "intro.wav", "{V}intro.vox", "      vox format exists ["},
        {{}, "", "x.wav", "{V}SoundFileNotFound.wav", "      File not found [x.wav], DirSysVoice=["},
        {{"system\\voice\\message"}, "", "message", "{V}message", ""},
        {{"system\\voice\\messvox"}, "", "message", "{V}messvox", "vox format exists"}, // the blind replacement
        // a name too short for a variant: the search fails, the .vox name is searched normally
        {{"system\\voice\\ab.vox", "ab"}, "555", "ab", "{V}ab.vox", "      File not found (line="},
        {{}, "", "", "{V}SoundFileNotFound.wav", "      File not found (empty string)"},
        {{".vox"}, "", "", ".vox", "(empty string)"},
        // a folder of that name is no sound
        {{"Scripts\\dir.wav\\f"}, "", "dir.wav", "{V}SoundFileNotFound.wav", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string tag = "case " + std::to_string(n++) + " [" + c.name + "]";
        for (const char* f : c.files) Touch(f);
        Line().strCallerIdDnis = c.dnis;
        lines.clear();
        EXPECT_EQ(FindSoundFile(e, kLine, c.name), Expand(c.expect)) << tag;
        if (*c.trace) {
            EXPECT_TRUE(Logged(c.trace)) << tag << "\n" << AllLines();
        }
        for (const char* f : c.files) std::filesystem::remove(folder.Path(f));
        std::filesystem::remove_all(folder.Path("Scripts\\dir.wav"));
    }
}

// The play list substitutes its names once; the look-up takes a name as it
// stands, so that a value holding a token is never substituted again.
TEST_F(SoundLookup, ANameIsLookedUpAsItStandsAndTheVoxNameIsBuiltFromIt) {
    Touch("Scripts\\hello.wav");
    Touch("Scripts\\gone.vox");
    AppendRV(Ctx(), "Greeting", "hello.wav");
    EXPECT_EQ(FindSoundFile(e, kLine, "$RV[Greeting]"), SysVoice() + "SoundFileNotFound.wav");
    EXPECT_TRUE(Logged("      File not found [$RV[Greeting]], DirSysVoice=[")) << AllLines();
    EXPECT_EQ(FindSoundFile(e, kLine, "gone.wav"), "Scripts\\gone.vox");
}

TEST_F(SoundLookup, TheDevicesScriptStandsInForTheLinesAndWithoutEitherOnlyTheNameItselfIsTried) {
    Touch("Scripts\\dev.wav");
    Touch("top.wav");
    Line().iHvsIdx = 0; // the device's script (set by the fixture) gives the folder
    EXPECT_EQ(FindSoundFile(e, kLine, "dev.wav"), "Scripts\\dev.wav");
    e.ivrDevState[0].iDevHvsIdx = 0;
    EXPECT_EQ(FindSoundFile(e, kLine, "top.wav"), "top.wav");
    lines.clear();
    EXPECT_EQ(FindSoundFile(e, kLine, "dev.wav"), SysVoice() + "SoundFileNotFound.wav");
    EXPECT_TRUE(Logged("      File not found (line=")) << AllLines();
    EXPECT_EQ(FindSoundFile_InDirs(e, kLine, "dev.wav"), "");
}

TEST_F(SoundLookup, NothingIsCachedAndALineAbove2000GivesNothing) {
    EXPECT_EQ(FindSoundFile(e, kLine, "late.wav"), SysVoice() + "SoundFileNotFound.wav");
    Touch("Scripts\\late.wav");
    EXPECT_EQ(FindSoundFile(e, kLine, "late.wav"), "Scripts\\late.wav");
    EXPECT_EQ(FindSoundFile(e, 2001, "late.wav"), "");
    EXPECT_TRUE(Logged("in FindSoundFile Module ScriptRunsLib on line ")) << AllLines();
}

} // namespace
