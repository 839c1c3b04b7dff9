// The automation class CommandLink: its members as the link serves them,
// the listen flags of its instances, and a script host client against the
// running link.
#include "EngineOnFake.h"

#include <unistd.h>

#include <hvtesting/ScopedFixedClock.h>
#include <hvwin/Process.h>

using namespace engine;

namespace {

using enginetest::NumbersFlowTest;

// Sends requests as the text a client would send, but hands them straight to the server object, so
// argument conversion, member lookup and the form of the reply are tested together without a
// connection. The listen test below uses CommandLink directly instead, and the last test a real
// client process.
class CommandLinkMembers : public NumbersFlowTest {
protected:
    // The link has to be served before the first Call, which goes through e.commandLinkService.
    CommandLinkMembers() { ServeLink(); }
    // One call through the link's request handling; the reply line.
    std::string Call(const std::string& member, const std::string& args) {
        // args is pasted unchanged between the brackets, so the caller writes JSON: a text needs
        // its own quotes and a number none. Call("RvGet", "1,\"x\"") sends [1,"x"]. The id is
        // fixed at 1, which Result relies on.
        return e.commandLinkService->server().HandleRequestLine("{\"id\":1,\"object\":\"CommandLink\",\"member\":\"" +
                                                                member + "\",\"kind\":\"call\",\"args\":[" + args +
                                                                "]}");
    }
    // The exact reply line of a call that succeeded. The text is not escaped, so this fits only
    // results without quotes or backslashes; other replies are searched with find. Results are
    // compared as JSON texts, so a zero is "0" in quotes.
    static std::string Result(const std::string& text) { return "{\"id\":1,\"result\":\"" + text + "\"}"; }
};

// The class's members as its interface lists them, each with its number of
// arguments, and each found by its name in any letter case; another name is
// no member.
TEST_F(CommandLinkMembers, TheMemberTableIsTheInterface) {
    // The comparison below is by position too, so a new member must be entered here at the same
    // place as in the class's table. The number includes arguments a caller may leave out:
    // Record_Start stands here with 3, yet the media test calls it with two.
    const std::vector<std::pair<std::string, int>> interface = {
        {"Events_ListenStart", 1},
        {"Events_ListenStop", 1},
        {"Events_LastEvent", 1},
        {"SourceOfAllEventsLocal_LineEvent", 4},
        {"Class_Initialize", 0},
        {"zkTel_SetParam", 4},
        {"RvGet_All", 1},
        {"RvGet_AllXml", 1},
        {"RvGet", 2},
        {"RvSet", 3},
        {"RvSet_RvList", 2},
        {"Run_ResultReturn", 2},
        {"Convert_WavToVox", 1},
        {"Play_Start", 2},
        {"Play_Stop", 1},
        {"Record_Start", 3},
        {"Record_2Lines_Start", 5},
        {"Record_Stop", 1},
        {"Script_Goto", 4},
        {"Script_Gosub", 6},
        {"Script_Return", 2},
        {"Admin_TraceLogAdd", 3},
        {"Serial_Tx", 2},
        {"Bridge_Connect", 2},
        {"Bridge_Disconnect", 2},
        {"Vm_VmbConfig_Get", 2},
        {"replace_XmlValue", 5},
        {"Vm_VmbConfig_Set", 3},
        {"Vm_DistListConfig_Get", 2},
        {"Vm_DistListConfig_Set", 3},
        {"Vm_Event", 6},
        {"Vm_PinCheck", 3},
        {"Dialer_MakeCall", 4},
        {"Dialer_OutDialQueAdd", 17},
        {"Line_State_CallState", 1},
        {"Line_State", 1},
        {"Line_State_CurrentModule", 1},
        {"Line_Hangup", 1},
        {"Line_Pickup", 2},
    };
    std::vector<std::pair<std::string, int>> table;
    for (const CommandLink::Member& m : CommandLink::Members()) table.emplace_back(m.name, m.arity);
    EXPECT_EQ(table, interface);
    EXPECT_EQ(Call("rvget_all", "1"), Call("RVGET_ALL", "1"));
    EXPECT_EQ(Call("Events_LASTEVENT", "1"), Result(""));
    EXPECT_NE(Call("RvGet_Everything", "1").find("Object doesn't support this property or method: 'RvGet_Everything'"),
              std::string::npos);
}

// Covers the ways a variable can be named in a request, then the difference between the two
// setters: RvSet updates the line's XML as well as its variables, while RvSet_RvList leaves the
// XML alone.
TEST_F(CommandLinkMembers, ResultVariables) {
    AppendRV(Ctx(), "Caller", "Ann");
    EXPECT_EQ(Call("RvGet", "1,\" RV[Caller] \""), Result("Ann"));
    EXPECT_EQ(Call("rvget", "\"1\",\"$RV[Caller]\""), Result("Ann")); // a numeric text is a line id
    EXPECT_EQ(Call("RvGet", "1,\"\""), Result("$"));
    // RV_LINEID was not set by the test; the line supplies it itself.
    EXPECT_EQ(Call("RvGet", "1,\"RV_LINEID\""), Result("1"));
    // The value is sent as a number and read back as the text "5".
    EXPECT_EQ(Call("RvSet", "1,\"Name\",5"), Result(""));
    EXPECT_EQ(Rv("Name"), "5");
    EXPECT_NE(Line().sRvXml.find("<Name>5</Name>"), std::string::npos);
    // A copy, not a reference, because the next call must be shown to leave the line's XML as it
    // was.
    const std::string xmlBefore = Line().sRvXml;
    EXPECT_EQ(Call("RvSet_RvList", "1,\"[Other]{x}\""), Result(""));
    EXPECT_EQ(Line().sRvXml, xmlBefore); // not saved
    const std::string all = Call("RvGet_All", "1");
    // The searched text includes the quote and brace that close the reply, so it also proves that
    // the new entry stands at the very end of the list, after Caller and Name.
    EXPECT_NE(all.find("[Other]{x}\"}"), std::string::npos) << all;
    EXPECT_NE(Call("RvGet_AllXml", "1").find("<Name>5</Name>"), std::string::npos);
}

// A bad line id is reported in two ways: the members in the table return an error text as an
// ordinary result, while the event members raise an error whose number is in the reply. A client
// has to check for both.
TEST_F(CommandLinkMembers, LineIdsOutOfRangeAnswerTheirErrorAndTouchNoLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"RvGet", "2001,\"RV[x]\""},
        {"RvGet_All", "2001"},
        {"RvGet_AllXml", "-1"},
        {"RvSet", "2001,\"x\",1"},
        {"RvSet_RvList", "2001,\"[x]{1}\""},
        {"Run_ResultReturn", "2001,\"verify_pass\""},
        {"Play_Start", "2001,\"a.wav\""},
        {"Play_Stop", "2001"},
        {"Record_Start", "2001,\"a.wav\""},
        {"Record_Stop", "2001"},
        {"Script_Goto", "2001,\"x.hvs\""},
        {"Script_Gosub", "2001,\"x.hvs\""},
        {"Script_Return", "2001"},
    };
    const std::string before = Line().sRvListLookup;
    for (const auto& [member, args] : cases) {
        const std::string reply = Call(member, args);
        // The message ends with the id as it was sent, which is the text before the first comma.
        // For "2001,\"a.wav\"" that is 2001; with a single argument such as "-1" find gives npos
        // and substr takes the whole text.
        const std::string id = std::string(args).substr(0, std::string(args).find(','));
        EXPECT_EQ(reply, Result("Error: invalid iLineId" + id)) << member;
    }
    // The range check uses the rounded id, but the message repeats the id as sent.
    EXPECT_EQ(Call("RvGet", "2000.6,\"x\""), Result("Error: invalid iLineId2000.6")); // rounds to 2001
    // The third argument, the second source line, is checked as well, and this member's message
    // does not repeat the id.
    EXPECT_EQ(Call("Record_2Lines_Start", "1,1,2001,\"f.wav\",\"\""), Result("Error: invalid LineId."));
    EXPECT_EQ(Call("Record_2Lines_Start", "1,1,5,\"f.wav\",\"\""), Result("Error: invalid LineId.")); // no device
    EXPECT_TRUE(fake.zkTel.CallTexts("PlayStart").empty());
    EXPECT_TRUE(fake.zkTel.CallTexts("RecStart").empty());
    EXPECT_TRUE(fake.zkTel.CallTexts("RecTwoLinesStart").empty());
    EXPECT_EQ(Line().sRvListLookup, before);
    // The event members raise subscript out of range.
    for (const char* member : {"Events_ListenStart", "Events_ListenStop", "Events_LastEvent"}) {
        const std::string reply = Call(member, "2001");
        EXPECT_NE(reply.find("\"number\":9"), std::string::npos) << member << reply;
    }
    // 2000 is the highest id accepted, which together with 2001 above fixes the upper limit.
    EXPECT_EQ(Call("Events_ListenStart", "2000"), Result(""));
    // 13 is Visual Basic's type mismatch, for a text that is no number; the text "1" is accepted
    // in the test above. 438 below is its number for a member the object does not have.
    EXPECT_NE(Call("RvGet", "\"one\",\"x\"").find("\"number\":13"), std::string::npos);
    EXPECT_NE(Call("NoSuchMember", "1").find("\"number\":438"), std::string::npos);
}

// Walks one line through play, hang-up and recording. The order matters, since each part changes
// the call handle, state or timer that the next one starts from.
TEST_F(CommandLinkMembers, MediaMembersTestTheCallFirst) {
    EXPECT_EQ(Call("Play_Start", "1,\"a.wav\""), Result("0"));
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_NE(LastPlayList().find("a.wav"), std::string::npos);
    EXPECT_NE(Line().lPlayId, 0);
    EXPECT_EQ(Call("Play_Stop", "1"), Result("0"));
    EXPECT_EQ(fake.zkTel.CallTexts("PlayStop").size(), 1u);

    Line().iState = 1600;
    EXPECT_EQ(Call("Play_Start", "1,\"none\""), Result("0")); // nothing to play: the end at once
    EXPECT_TRUE(Logged("LsSayNbrPlay EV_PLAY_FINISHED"));

    // With a hang-up stage in the timer and no call handle, the two kinds of member answer
    // differently: Play_Start reports the hang-up stage, Record_Start the missing call.
    e.timerLib.LineTimer[kLine] = {10, 9102};
    Line().hCall = 0;
    EXPECT_EQ(Call("Play_Start", "1,\"a.wav\""), Result("<callstate>HANGUP</callstate>"));
    EXPECT_TRUE(Logged("cl    Play_Start ignored as callstate=hangup"));
    EXPECT_EQ(Call("Record_Start", "1,\"r.wav\""), Result("No active call on line 1."));
    // With the stage still in the timer Play_Stop would answer HANGUP as well; clearing it lets
    // the call reach the test for an active call.
    e.timerLib.LineTimer[kLine] = {};
    EXPECT_EQ(Call("Play_Stop", "1"), Result("No active call on line 1."));
    // Any handle other than 0 counts as a call again, which the recordings below need.
    Line().hCall = 77;
    // Still only the first play: neither the list with nothing to play nor the refused call
    // reached the control.
    EXPECT_EQ(Plays().size(), 1u);

    EXPECT_EQ(Call("Record_Start", "1,\"r.wav\""), Result("0"));
    const auto rec = fake.zkTel.Calls().back();
    ASSERT_EQ(rec.method, "RecStart");
    EXPECT_EQ(rec.args[3], "0"); // no beep flag given
    EXPECT_EQ(Call("Record_Stop", "1"), Result("0"));
    EXPECT_EQ(fake.zkTel.CallTexts("RecStop").size(), 1u);

    // Two lines into one file: the recorder's voice device, the sources'
    // network devices, the file substituted, the beep only for the exact word.
    AddLine(2, 2);
    for (const auto& [options, beep] : {std::pair{"PLAY_REC_BEEP", "1"}, std::pair{"play_rec_beep", "0"}}) {
        // Drops the calls of the round before, so that the count of one below belongs to this
        // round alone.
        fake.zkTel.ClearCalls();
        EXPECT_EQ(Call("Record_2Lines_Start", "1,1,2,\"both$RV_LINEID.wav\",\"" + std::string(options) + "\""),
                  Result(""));
        ASSERT_EQ(fake.zkTel.CallTexts("RecTwoLinesStart").size(), 1u);
        const auto& call = fake.zkTel.Calls().back();
        EXPECT_EQ(call.args[3], "dxxxB1C1");
        EXPECT_EQ(call.args[5], "dxxxB1C2");
        EXPECT_EQ(call.args[6], "both1.wav");
        EXPECT_EQ(call.args[8], beep);
    }
    // An error text from the control comes back to the caller unchanged, where a successful start
    // gives an empty result.
    fake.zkTel.Answer("RecTwoLinesStart", "ERROR no such device");
    EXPECT_EQ(Call("Record_2Lines_Start", "1,1,2,\"f.wav\",\"\""), Result("ERROR no such device"));
}

// A media member on a line in the table that has no record yet: while the
// line's timer holds a hang-up stage the play members answer so at once and
// make no record for it; the record members test the call first, which
// reads the line.
TEST_F(CommandLinkMembers, APlayMemberStoppedByTheHangUpMakesNoLineRecord) {
    // A line id inside the table's range for which no record has been made. Find looks without
    // creating one, so it can be used both to check this at the start and to show afterwards which
    // member made the record.
    constexpr std::int32_t kUnused = 7;
    ASSERT_EQ(e.lineState.Find(kUnused), nullptr);
    e.timerLib.LineTimer[kUnused] = {10, 9102};
    EXPECT_EQ(Call("Play_Start", "7,\"a.wav\""), Result("<callstate>HANGUP</callstate>"));
    EXPECT_EQ(Call("Play_Stop", "7"), Result("<callstate>HANGUP</callstate>"));
    EXPECT_EQ(e.lineState.Find(kUnused), nullptr);
    // This has to come after the play members, because it creates the record whose absence was
    // just checked. The new record has no call, hence the answer, although the timer still holds
    // the hang-up stage.
    EXPECT_EQ(Call("Record_Stop", "7"), Result("No active call on line 7."));
    EXPECT_NE(e.lineState.Find(kUnused), nullptr);
    EXPECT_TRUE(Plays().empty());
}

TEST_F(CommandLinkMembers, ConversionAndControlParametersGoToTheControlAndAnswerItsAnswer) {
    // The task id is the time of day in whole seconds, rounded: 10:00:30.6 is 36031.
    hvtesting::ScopedFixedClock clock(45000.0 + 36030.6 / 86400.0);
    fake.zkTel.Answer("ConvertWav2Vox", "7");
    EXPECT_EQ(Call("Convert_WavToVox", "\"a.wav|b.wav\""), Result("7"));
    const std::vector<std::string> conversions = fake.zkTel.CallTexts("ConvertWav2Vox");
    ASSERT_EQ(conversions.size(), 1u);
    const auto& convert = fake.zkTel.Calls().back();
    ASSERT_EQ(convert.args.size(), 8u);
    // The line id is -1 as the conversion belongs to no line, and the list of two files goes
    // through in one piece, with its separator. The second value is the rounded task id.
    const std::vector<std::string> wanted = {"-1", "36031", "a.wav|b.wav", "", "1", "0", "", ""};
    for (std::size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(convert.args[i], wanted[i]) << "argument " << i;
    EXPECT_TRUE(Logged("cl    Convert_WavToVox a.wav|b.wav"));
    fake.zkTel.Answer("ConvertWav2Vox", "ERROR file not found");
    EXPECT_EQ(Call("Convert_WavToVox", "\"none.wav\""), Result("ERROR file not found"));

    // A parameter for the control: passed as given, any line id, no trace
    // line, the control's answer (its error texts too) unchanged.
    const std::size_t before = lines.size();
    for (const auto& [args, answer] :
         {std::pair{std::string("3,\"VOLUME\",\"up\",2"), std::string("")},
          std::pair{std::string("-5,\"NoSuch\",\"\",0"), std::string("ERROR unknown parameter NoSuch")}}) {
        fake.zkTel.ClearCalls();
        fake.zkTel.Answer("SetParam", answer);
        EXPECT_EQ(Call("zkTel_SetParam", args), Result(answer)) << args;
        ASSERT_EQ(fake.zkTel.Calls().size(), 1u) << args;
        EXPECT_EQ(fake.zkTel.Calls().back().method, "SetParam");
    }
    // The last call recorded is that of the second round, so these are the arguments of the
    // request with line id -5.
    const auto& set = fake.zkTel.Calls().back();
    EXPECT_EQ(set.args, (std::vector<std::string>{"-5", "NoSuch", "", "0"}));
    EXPECT_EQ(lines.size(), before) << "zkTel_SetParam writes no trace line";
}

TEST_F(CommandLinkMembers, ScriptMembersAndResults) {
    // Index 0 means that the line runs no script. All three members then answer with a text, and
    // the line is given its script, module and state back before the results are tried.
    Line().iHvsIdx = 0;
    EXPECT_EQ(Call("Script_Goto", "1,\"x.hvs\""), Result("No sript running on line 1."));
    EXPECT_EQ(Call("Script_Gosub", "1,\"x.hvs\""), Result("No script running on line 1."));
    EXPECT_EQ(Call("Run_ResultReturn", "1,\"yes\""), Result("No script running on line 1."));
    Line().iHvsIdx = hvs;
    Line().iHvmIdx = ask;
    // In this state the word is taken as a verification result: VERIFY_PASS leads to the {success}
    // path, not to a path named after the word.
    Line().iState = 1301;
    Ask().PathBlock = "on {success} goto [Next]";
    EXPECT_EQ(Call("Run_ResultReturn", "1,\"VERIFY_PASS\""), Result(""));
    EXPECT_EQ(Current(), "Next"); // the pass event in state 1301 took the success path

    // A variable list in state 1301 counts as a pass.
    Line().iHvmIdx = ask;
    // The result before moved the line on to Next, so module and state are set again. The path
    // block is still the one with {success}.
    Line().iState = 1301;
    EXPECT_EQ(Call("Run_ResultReturn", "1,\" [Balance]{12}\""), Result(""));
    EXPECT_EQ(Rv("Balance"), "12");
    EXPECT_EQ(Current(), "Next");

    // A result word chooses its path; with none the call ends.
    Line().iHvmIdx = ask;
    Line().iState = 1501;
    // The module that waits for the result must be the line's current one for its paths to be
    // searched here. Yes matches {yes} in spite of the capital, and is kept as sent in the
    // variable Ask_ResultReturn, named after the module.
    Line().iRunWait_HvmIdx = ask;
    Ask().PathBlock = "on {yes} goto [Special]";
    EXPECT_EQ(Call("Run_ResultReturn", "1,\"Yes\""), Result(""));
    EXPECT_EQ(Current(), "Special");
    EXPECT_EQ(Rv("Ask_ResultReturn"), "Yes");
    Line().iHvmIdx = ask;
    Line().iRunWait_HvmIdx = ask;
    Ask().PathBlock = "";
    EXPECT_EQ(Call("Run_ResultReturn", "1,\"maybe\""), Result(""));
    EXPECT_TRUE(Logged("HangupCall start (Run_ResultReturn - no path match (same hvm))"));
}

TEST_F(CommandLinkMembers, ListenFlagsPerInstance) {
    std::vector<std::string> a, b;
    // Makes a callback that notes events as "line:type". It holds a reference to the list, so the
    // lists are declared before the instances and outlive them.
    auto recorder = [](std::vector<std::string>& to) {
        return [&to](std::int32_t line, const std::string& type, std::int32_t, const std::string&) {
            to.push_back(std::to_string(line) + ":" + type);
        };
    };
    CommandLink first(e, recorder(a)), second(e, recorder(b));
    hvipc::Values all{-1}, five{5}, three{3};
    first.Invoke("Events_ListenStart", all);
    first.Invoke("Events_ListenStop", five);
    second.Invoke("Events_ListenStart", three);
    for (std::int32_t line : {3, 4, 5}) fireLineEvent(e, line, "EV_X", 0, "");
    EXPECT_EQ(a, (std::vector<std::string>{"3:EV_X", "4:EV_X"}));
    EXPECT_EQ(b, (std::vector<std::string>{"3:EV_X"}));
    hvipc::Values four{4};
    EXPECT_EQ(first.Invoke("Events_LastEvent", four), hvipc::Value("EV_X"));
    first.Invoke("Events_ListenStop", all);
    fireLineEvent(e, 3, "EV_Y", 0, "");
    EXPECT_EQ(a.size(), 2u);
    EXPECT_THROW(fireLineEvent(e, 2001, "EV_Z", 0, ""), vbrt::VbError);
    // An instance made while there is no event source hears nothing.
    ReleaseEventNotifier(e);
    std::vector<std::string> c;
    CommandLink orphan(e, recorder(c));
    orphan.Invoke("Events_ListenStart", all);
    // The source must come back only after the instance was made and told to listen: this shows
    // that an existing instance is not attached to a new source later.
    CreateEventNotifier(e);
    fireLineEvent(e, 3, "EV_Q", 0, "");
    EXPECT_TRUE(c.empty());
}

TEST_F(CommandLinkMembers, AScriptHostClientReadsAndSetsVariablesAndListens) {
    AppendRV(Ctx(), "Caller", "Ann");
    // The script starts listening first and sets Ready last, so Ready tells the test that the
    // earlier calls are done and events will be heard. The long sleep keeps the host alive for the
    // event, and the handler ends it early with Quit.
    const std::string script = folder.WriteFile("Scripts\\client.vbs",
                                                "Set hv = CreateObject(\"Halvern.CommandLink\")\n"
                                                "WScript.ConnectObject hv, \"hv_\"\n"
                                                "hv.Events_ListenStart 1\n"
                                                "WScript.Echo hv.RvGet(1, \"RV[Caller]\")\n"
                                                "hv.RvSet 1, \"FromScript\", 42\n"
                                                "WScript.Echo hv.Play_Start(2001, \"x.wav\")\n"
                                                "WScript.Echo hv.Admin_TraceLogAdd(1, 3, \"hello from the script\")\n"
                                                "hv.RvSet 1, \"Ready\", \"yes\"\n"
                                                "WScript.Sleep 20000\n"
                                                "Sub hv_LineEvent(lLineId, sEventType, lData, sData)\n"
                                                "  WScript.Echo \"event \" & lLineId & \" \" & sEventType\n"
                                                "  WScript.Quit 0\n"
                                                "End Sub\n");
    hvwin::ChildPipes pipes;
    const auto started = hvwin::StartProcessWithPipes({HVSCRIPT_PATH, "//I", script}, hvwin::kHide, pipes, {});
    ASSERT_TRUE(started.ok()) << started.error();
    const int pid = started.value();
    ::close(pipes.in);
    ASSERT_TRUE(RunLoopUntil([&] { return Rv("Ready") == "yes"; })) << AllLines();
    EXPECT_EQ(Rv("FromScript"), "42");
    EXPECT_TRUE(Logged("comlg hello from the script"));
    fireLineEvent(e, 2, "EV_OTHER_LINE", 0, ""); // not listened to
    fireLineEvent(e, 1, "EV_PLAY_FINISHED", 0, "");
    // The output is read only after the host has ended. That works because these few lines fit
    // into the pipe; a script that wrote much more would block on the full pipe and not come to
    // its end.
    ASSERT_TRUE(RunLoopUntil([&] { return !hvwin::IsProcessRunning(pid); }));
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipes.out, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(pipes.out);
    ::close(pipes.err);
    // The empty line is the result of Admin_TraceLogAdd, printed by the script's third Echo.
    EXPECT_EQ(out, "Ann\nError: invalid iLineId2001\n\nevent 1 EV_PLAY_FINISHED\n");
    // An exit code that cannot be had becomes -1, so it fails the test instead of passing for the
    // script's Quit 0.
    EXPECT_EQ(hvwin::GetProcessExitCode(pid).value_or(-1), 0);
    // The client's instance goes with its connection.
    EXPECT_TRUE(RunLoopUntil([&] { return e.commandLinkService->InstanceCount() == 0; }));
}

} // namespace
