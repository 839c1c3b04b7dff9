// The host objects inside this process, on a script control: the boxes that
// Popup asks through the dialog seam (answered by a script here), and the
// safe subset, which keeps every host object out.
#include <gtest/gtest.h>

#include <hvcommon/Prompts.h>
#include <hvscript/HostObjects.h>
#include <hvscript/ScriptHost.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>
#include <vbrt/Strings.h>
#include <vbscript/ScriptControl.h>

namespace {

using hvcommon::DialogAnswer;

class HostObjects : public ::testing::Test {
protected:
    HostObjects() {
        sc_.SetCreateObject([](const std::string& id) { return hvscript::CreateHostObject(id); });
    }
    hvtesting::TempProgramFolder folder_;
    vbscript::ScriptControl sc_;
};

TEST_F(HostObjects, PopupAsksTheDialogSeam) {
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbNo), DialogAnswer::Button(hvcommon::vbOK)});
    ASSERT_TRUE(sc_.AddCode("Set sh = CreateObject(\"WScript.Shell\")\n"
                            "a = sh.Popup(\"Go on?\", 10, \"Question\", vbYesNo + vbQuestion)\n"
                            "b = sh.Popup(\"Done\")\n"))
        << sc_.Error().Description;
    EXPECT_EQ(vbscript::DisplayString(sc_.Eval("a & \" \" & b & \" \" & TypeName(a)")), "7 1 Long");
    std::vector<hvcommon::DialogRecord> asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, hvcommon::DialogKind::MsgBox);
    EXPECT_EQ(asked[0].prompt, "Go on?");
    EXPECT_EQ(asked[0].title, "Question");
    EXPECT_EQ(asked[0].buttons, hvcommon::vbYesNo + hvcommon::vbQuestion);
    EXPECT_EQ(asked[1].prompt, "Done");
    EXPECT_EQ(asked[1].title, hvcommon::AppTitle()); // no title: the program's
    EXPECT_EQ(asked[1].buttons, hvcommon::vbOKOnly);
}

TEST_F(HostObjects, SafeSubsetRefusesEveryHostObject) {
    hvtesting::ScriptedDialogs dialogs; // a box asked would fail the test
    sc_.SetUseSafeSubset(true);
    for (const char* id : {"WScript.Shell", "Scripting.FileSystemObject", "Scripting.Dictionary"}) {
        std::string code = std::string("Set o = CreateObject(\"") + id + "\")";
        EXPECT_FALSE(sc_.ExecuteStatement(code)) << id;
        EXPECT_EQ(sc_.Error().Number, 429) << id;
        sc_.Error().Clear();
    }
    EXPECT_FALSE(sc_.ExecuteStatement("CreateObject(\"WScript.Shell\").Popup \"x\""));
    EXPECT_EQ(sc_.Error().Number, 429);
}

TEST_F(HostObjects, TheEnginesMemberlessClassesAreCreatedWithoutAnEngine) {
    // No engine serves this program folder: CommandLink cannot be made, these can.
    EXPECT_FALSE(sc_.ExecuteStatement("Set link = CreateObject(\"Halvern.CommandLink\")"));
    EXPECT_EQ(sc_.Error().Number, 429);
    sc_.Error().Clear();
    for (const char* id : {"Halvern.classDialOutQueADO", "HALVERN.CTITSAPI", "halvern.classctimessages"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(sc_.ExecuteStatement(std::string("Set o = CreateObject(\"") + id + "\")"))
            << sc_.Error().Description;
        const std::string name = vbscript::DisplayString(sc_.Eval("TypeName(o)"));
        EXPECT_EQ(vbrt::LCase("Halvern." + name), vbrt::LCase(id));
        EXPECT_FALSE(sc_.ExecuteStatement("o.Anything 1"));
        EXPECT_EQ(sc_.Error().Number, 438);
        sc_.Error().Clear();
    }
    EXPECT_EQ(vbscript::DisplayString(sc_.Eval("TypeName(CreateObject(\"Halvern.CtiTsapi\"))")), "CtiTsapi");
    EXPECT_FALSE(sc_.ExecuteStatement("Set o = CreateObject(\"Halvern.NoSuchClass\")"));
    EXPECT_EQ(sc_.Error().Number, 429);
}

} // namespace
