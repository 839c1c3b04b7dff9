// The script text rules, one small script per case.
#include "HvsTestSupport.h"

#include <hvcommon/HvClock.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using hvcommon::HvmRecord;
using hvcommon::HvsRecord;

// One script text and what loading it must leave behind. check gets the script record and its last
// module, so in a case with [M] and [N] it sees N. errors is an exact count: a text that fills the
// fields correctly but logs one line too many still fails.
struct ReaderCase {
    const char* name;
    std::string text;
    std::function<void(const HvsRecord&, const HvmRecord&)> check;
    std::size_t errors; // error lines expected
};

// Must come first where a case is about module keys. Two cases put a key ahead of the version line
// to have it read while no module is open.
const std::string kHead = "Version=5.0\n";

// Where a line must have no effect, the case expects the value a fresh module holds, such as 2 and
// 5 for the replay numbers or 1 for RunMode. Changing such a default therefore breaks cases here
// too. The fixture writes each \n as CR LF, and joined lines are expected with \r\n between them.
std::vector<ReaderCase> Cases() {
    return {
        {"section title", kHead + "[Main]\n", [](auto&, auto& m) { EXPECT_EQ(m.Title, "Main"); }, 0},
        {"title trimmed, rest of line ignored", kHead + "[ Main ] trailing\n",
         [](auto&, auto& m) { EXPECT_EQ(m.Title, "Main"); }, 0},
        {"title up to the first ]", kHead + "[A [b]]\n", [](auto&, auto& m) { EXPECT_EQ(m.Title, "A [b"); }, 0},
        {"empty title", kHead + "[]\n", [](auto&, auto& m) { EXPECT_EQ(m.Title, ""); }, 0},
        {"title without ]", kHead + "[Main\n", [](auto&, auto& m) { EXPECT_EQ(m.Title, ""); }, 1},
        {"on without blank is no path", kHead + "[M]\non{1} goto [A]\n",
         [](auto&, auto& m) { EXPECT_EQ(m.PathBlock, ""); }, 0},
        {"On begins a path block", kHead + "[M]\nOn {1} goto [A]\n",
         [](auto&, auto& m) { EXPECT_EQ(m.PathBlock, "On {1} goto [A]"); }, 0},
        {"keys ignore case, values keep theirs", kHead + "[M]\ntype=play\n",
         [](auto&, auto& m) { EXPECT_EQ(m.Type, "play"); }, 0},
        {"play file slots 1 to 10 only",
         kHead + "[M]\nPlayFile10=x\nPlayFile0=y\nPlayFile=z\nPlayFile11=w\nPlayFile3 = a.wav \n",
         [](auto&, auto& m) {
             // PlayFile0, PlayFile without a number and PlayFile11 are dropped silently: the case
             // expects no error line.
             EXPECT_EQ(m.strPlayFile[10], "x");
             EXPECT_EQ(m.strPlayFile[3], "a.wav");
             // Skips 3 and 10, the two slots that were set. Slot 0 is included because PlayFile0=y
             // or PlayFile=z could wrongly land there.
             for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(m.strPlayFile[i], "") << i;
         },
         0},
        {"dial entries", kHead + "[M]\nsDialDelay 3=15\nsDialDelay3=99\nsDialPhone7=1\nsDialPhone=123\nsDialWelc5=hi\n",
         [](auto&, auto& m) {
             // Only the key with a blank before the number sets slot 3. sDialDelay3=99 changes
             // neither slot 3 nor slot 0.
             EXPECT_EQ(m.sDialDelay[3], "15");
             EXPECT_EQ(m.sDialDelay[0], "5");
             // Without a slot number the value still goes to slot 0, although the same line is
             // logged as a type mismatch. An error line does not mean that nothing was stored.
             EXPECT_EQ(m.sDialPhone[0], "123");
             EXPECT_EQ(m.sDialWelc[5], "hi");
         },
         2},
        {"flags", kHead + "[M]\nConfirm=ONCE\nPlayTone=on\n",
         [](auto&, auto& m) {
             // A set flag is -1, so comparing it with 1 or true fails. The next case turns Confirm
             // on before it writes Confirm=1; the 0 it expects then proves that "1" clears the
             // flag.
             EXPECT_EQ(m.Confirm, -1);
             EXPECT_EQ(m.PlayTone, -1);
         },
         0},
        {"flag 1 is false", kHead + "[M]\nConfirm=on\nConfirm=1\n", [](auto&, auto& m) { EXPECT_EQ(m.Confirm, 0); }, 0},
        {"first characters only", kHead + "[M]\nRunMode=123\nGetNbrLenEnforce=25\nRunWait=3.5\n",
         [](auto&, auto& m) {
             // The value is cut before it is converted: RunMode keeps two characters (123 gives
             // 12), GetNbrLenEnforce one (25 gives 2), RunWait two.
             EXPECT_EQ(m.RunMode, 12);
             EXPECT_EQ(m.GetNbrLenEnforce, 2);
             EXPECT_EQ(m.RunWait, 3); // "3." only
         },
         0},
        {"halves round to even", kHead + "[M]\nExprStoreRV=2.5\niEmailSmtpUseAuth_1=3.5\nlEmailSendRetries=-0.5\n",
         [](auto&, auto& m) {
             // The values are picked to tell the roundings apart: 2.5 would give 3 if halves went
             // up, and 3.5 would give 3 if the fraction were cut off.
             EXPECT_EQ(m.ExprStoreRV, 2);
             EXPECT_EQ(m.iEmailSmtpUseAuth_1, 4);
             EXPECT_EQ(m.lEmailSendRetries, 0);
         },
         0},
        {"replay count and pause", kHead + "[M]\nReplay=3,10\n",
         [](auto&, auto& m) {
             EXPECT_EQ(m.ReplayCount, 3);
             EXPECT_EQ(m.ReplayPause, 10);
         },
         0},
        {"replay without comma changes nothing", kHead + "[M]\nReplay=3\n",
         [](auto&, auto& m) {
             // 2 and 5 are the values of a fresh module, so the 3 was not taken as a count, and no
             // error is logged.
             EXPECT_EQ(m.ReplayCount, 2);
             EXPECT_EQ(m.ReplayPause, 5);
         },
         0},
        {"replay rounds down, pause three characters", kHead + "[M]\nReplay=2.9,1234\n",
         [](auto&, auto& m) {
             // 2.9 becomes 2 here, not 3 as rounding to the nearest would give. As 2 is also the
             // default count, it is the pause of 123 that shows the line was applied.
             EXPECT_EQ(m.ReplayCount, 2);
             EXPECT_EQ(m.ReplayPause, 123);
         },
         0},
        {"position", kHead + "[M]\nPosition=-5,7\n",
         [](auto&, auto& m) {
             // A negative coordinate ends as 0, without an error line.
             EXPECT_EQ(m.lPosX, 0);
             EXPECT_EQ(m.lPosY, 7);
         },
         0},
        {"position without comma", kHead + "[M]\nPosition=12\n",
         [](auto&, auto& m) {
             // With no comma the single number goes to Y, not X.
             EXPECT_EQ(m.lPosX, 0);
             EXPECT_EQ(m.lPosY, 12);
         },
         0},
        {"continued description", kHead + "[M]\nTxt=first\\\n   second   \n",
         [](auto&, auto& m) { EXPECT_EQ(m.Txt, "first\r\nsecond"); }, 0},
        {"description ending in a web address takes the next line", kHead + "[M]\nTxt=see http://x.org/\nType=Play\n",
         [](auto&, auto& m) {
             // A slash at the end of a line continues the text just as a backslash does. The last
             // slash of the address is lost, and the Type line becomes description instead of a
             // key.
             EXPECT_EQ(m.Txt, "see http://x.org\r\nType=Play");
             EXPECT_EQ(m.Type, "");
         },
         0},
        {"two descriptions are joined", kHead + "[M]\nTxt=one\nTxt=two\n",
         [](auto&, auto& m) { EXPECT_EQ(m.Txt, "onetwo"); }, 0},
        {"mail text is replaced, not appended", kHead + "[M]\nstrEmailMessageText=a/\nb\nstrEmailMessageText=c\\\nd\n",
         [](auto&, auto& m) { EXPECT_EQ(m.strEmailMessageText, "c\r\nd"); }, 0},
        {"script block", kHead + "[M]\nVbScript=\nx = 1\nVBSHOLDPLAY=beep.wav\n",
         [](auto&, auto& m) {
             // Each line of the block gets a CR LF, the last one too, unlike descriptions and path
             // blocks. The VBSHOLDPLAY= line ends the block in any case and is itself read as a
             // key.
             EXPECT_EQ(m.VbScript, "x = 1\r\n");
             EXPECT_EQ(m.VbsHoldPlay, "beep.wav");
             // Slot 2 is where the hold prompt goes when no script block is open, as a later case
             // shows. After a block it must stay empty.
             EXPECT_EQ(m.strPlayFile[2], "");
         },
         0},
        {"script block keeps lines as they stand",
         kHead + "[M]\nVbScript=\n  a = 1\n\n Position=1,2\n[x]\nposition=5,6\n",
         [](auto&, auto& m) {
             // Indents, empty lines and even [x] stay script text. " Position=1,2" does not end
             // the block because of its leading blank; "position=5,6" at the start of a line does,
             // and its numbers are then applied.
             EXPECT_EQ(m.VbScript, "  a = 1\r\n\r\n Position=1,2\r\n[x]\r\n");
             EXPECT_EQ(m.lPosX, 5);
             EXPECT_EQ(m.lPosY, 6);
         },
         0},
        {"script with markers", kHead + "[M]\nVbScript=a = 1\\\n  b = 2\n",
         [](auto&, auto& m) { EXPECT_EQ(m.VbScript, "a = 1\r\n  b = 2\r\n"); }, 0},
        {"hold prompt outside a block", kHead + "[M]\nVbsHoldPlay=h.wav\n",
         [](auto&, auto& m) { EXPECT_EQ(m.strPlayFile[2], "h.wav"); }, 0},
        {"path block up to Position=",
         kHead + "[M]\non {1} goto [A]\n\n  on {2} goto [B]  \nPosition=10,20\nType=Play\n",
         [](auto&, auto& m) {
             // Each path line is trimmed and an empty one is kept. CR LF stands only between
             // lines, none after the last.
             EXPECT_EQ(m.PathBlock, "on {1} goto [A]\r\n\r\non {2} goto [B]");
             // The line that closes the block is also read as a key, and Type after it is an
             // ordinary key again.
             EXPECT_EQ(m.lPosX, 10);
             EXPECT_EQ(m.lPosY, 20);
             EXPECT_EQ(m.Type, "Play");
         },
         0},
        {"path block takes what looks like keys", kHead + "[M]\non {1} goto [A]\nPosition = 10,20\nType=x\n[N]\n",
         [](const HvsRecord& s, const HvmRecord& m) {
             // The blank before = keeps this line from closing the block, so everything up to the
             // end of the text is swallowed, the title [N] included.
             EXPECT_EQ(m.PathBlock, "on {1} goto [A]\r\nPosition = 10,20\r\nType=x\r\n[N]");
             EXPECT_EQ(m.lPosY, 0);
             // One module only: [N] became path text and opened nothing.
             EXPECT_EQ(s.iHvmCount, 1);
         },
         0},
        {"blank before = outside a path block", kHead + "[M]\nPosition = 10,20\n",
         [](auto&, auto& m) {
             // The same spelling that fails to close a path block is a valid key outside one.
             EXPECT_EQ(m.lPosX, 10);
             EXPECT_EQ(m.lPosY, 20);
         },
         0},
        {"two path blocks are joined", kHead + "[M]\non {1} goto [A]\nPosition=1,1\non {2} goto [B]\nPosition=2,2\n",
         [](auto&, auto& m) { EXPECT_EQ(m.PathBlock, "on {1} goto [A]\r\non {2} goto [B]"); }, 0},
        {"module key before any module", "Type=Play\nVersion=5.0\n[M]\nStartWithoutAnswer=1\nRunAtHangup=bye.hvs\n",
         [](const HvsRecord& s, const HvmRecord& m) {
             // Type=Play came before any module. It is logged as the one expected error and is not
             // carried over to [M].
             EXPECT_EQ(m.Type, "");
             // Script keys go to the script record even while a module is open.
             EXPECT_EQ(s.StartWithoutAnswer, 1);
             EXPECT_EQ(s.RunAtHangup, "bye.hvs");
         },
         1},
        {"no comments, unknown keys", kHead + "[M]\n; note\nColour=red\nPassword=X\n",
         [](auto&, auto& m) { EXPECT_EQ(m.Type, ""); }, 0},
        {"bad number", kHead + "[M]\nRunMode=ab\n", [](auto&, auto& m) { EXPECT_EQ(m.RunMode, 1); }, 1},
        {"out of range", kHead + "[M]\nDispSize=40000\nlEmailSmtpPort_1=25\n",
         [](auto&, auto& m) {
             // 40000 is above 32767, the most a signed 16-bit number holds. The field stays 0, one
             // error is logged, and the next key is still read.
             EXPECT_EQ(m.DispSize, 0);
             EXPECT_EQ(m.lEmailSmtpPort_1, 25);
         },
         1},
        {"make call is a phone message", kHead + "[M]\nType=make call\n",
         [](auto&, auto& m) { EXPECT_EQ(m.Type, "Phone Message"); }, 0},
        {"a later replay overrides the transfer's", kHead + "[M]\nType=TRANSFER CALL\nReplay=4,4\n",
         [](auto&, auto& m) {
             // The name is matched in any case but stored as written, whereas "make call" is
             // replaced by another name. The type sets its replay numbers when its line is read,
             // so a Replay further down wins.
             EXPECT_EQ(m.Type, "TRANSFER CALL");
             EXPECT_EQ(m.ReplayCount, 4);
             EXPECT_EQ(m.ReplayPause, 4);
         },
         0},
        {"transfer call sets the replay numbers", kHead + "[M]\nReplay=4,4\nType=Transfer Call\n",
         [](auto&, auto& m) {
             // The reverse order: the type line overwrites the 4,4 read before it with 2 and 1.
             EXPECT_EQ(m.ReplayCount, 2);
             EXPECT_EQ(m.ReplayPause, 1);
         },
         0},
        {"older length keys", kHead + "[M]\nGet Numbers=2\nGetNbrLenMax=6\n",
         [](auto&, auto& m) {
             // Two older keys fill three fields here: the single length 6 ends up as both the
             // maximum and the minimum, kept as text.
             EXPECT_EQ(m.GetNbrLenEnforce, 2);
             EXPECT_EQ(m.GetNbrLen_Max, "6");
             EXPECT_EQ(m.GetNbrLen_Min, "6");
         },
         0},
        {"dates",
         kHead +
             "[M]\ndTimeSwitch_DateStart=15 December 2026 3:04:05 PM\ndTimeSwitch_DateEnd=01 January 2027 12:00:00 "
             "AM\n",
         [](auto&, auto& m) {
             // 3 PM must become hour 15 and 12 AM hour 0, which is why the end date below is
             // compared with a bare day.
             EXPECT_DOUBLE_EQ(m.dTimeSwitch_DateStart, hvcommon::VbDateFromParts(2026, 12, 15, 15, 4, 5));
             EXPECT_DOUBLE_EQ(m.dTimeSwitch_DateEnd, hvcommon::VbDateFromParts(2027, 1, 1));
         },
         0},
        {"dates that do not convert",
         "dTimeSwitch_DateStart=x\n" + kHead + "[M]\ndTimeSwitch_DateStart=soon\ndTimeSwitch_DateEnd=later\n",
         [](auto&, auto& m) {
             // Inside a module a bad date is not an error: the start ends as 0 and the end as the
             // last minute shown below. The one expected error belongs to the date line ahead of
             // the first module.
             EXPECT_DOUBLE_EQ(m.dTimeSwitch_DateStart, 0.0);
             EXPECT_DOUBLE_EQ(m.dTimeSwitch_DateEnd, hvcommon::VbDateFromParts(2099, 12, 12, 23, 59));
         },
         1},
        {"say-numbers type keeps 100 characters", kHead + "[M]\nSayNbrType=" + std::string(120, 'n') + "\n",
         [](auto&, auto& m) { EXPECT_EQ(m.SayNbrType, std::string(100, 'n')); }, 0},
        {"header keys after the modules",
         kHead + "[M]\n[N]\nStartModule=n\nCtmAsiName=asi\nDefaultModuleDisplayHeight=short\n",
         [](const HvsRecord& s, const HvmRecord&) {
             // Stored as written, not changed to the title's "N". The height below is likewise
             // kept as text, so "short" causes no error.
             EXPECT_EQ(s.StartModule, "n");
             EXPECT_EQ(s.CtmAsiName, "asi");
             EXPECT_EQ(s.DefaultModuleDisplayHeight, "short");
             EXPECT_EQ(s.iHvmCount, 2);
         },
         0},
        {"path block open at the end of the text", kHead + "[M]\non {1} goto [A]\non {2} goto [B]",
         [](auto&, auto& m) { EXPECT_EQ(m.PathBlock, "on {1} goto [A]\r\non {2} goto [B]"); }, 0},
        {"script block open at the end of the text", kHead + "[M]\nVbScript=\nx = 1\n",
         [](auto&, auto& m) { EXPECT_EQ(m.VbScript, "x = 1\r\n"); }, 0},
    };
}

// Each case gets its own store, so nothing set by one case can hide a failure in the next.
TEST(HvsReader, EachRuleOfTheScriptText) {
    for (const ReaderCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        hvtesting::LoaderFixture<> f;
        const std::int16_t idx = f.Load(c.text);
        // A failed load ends the whole test here, since there is no record to check; the cases
        // after it do not run. A failed check inside a case lets the loop go on.
        ASSERT_GE(idx, 1);
        const HvsRecord& s = f.store->Hvs(idx);
        // The case's module is the last one.
        c.check(s, f.store->Hvm(s.iLastHvm));
        EXPECT_EQ(f.Errors().size(), c.errors) << f.AllText();
    }
}

TEST(HvsReader, ErrorLineNamesTheLineAndTheError) {
    hvtesting::LoaderFixture<> f;
    ASSERT_GE(f.Load(kHead + "[M]\nRunMode=ab\nsDialPhone=123\n"), 1);
    // The number after line= is not a position in the script: these keys stand on the third and
    // fourth lines of the text, yet 14 and 62 are expected. The message quotes the whole script
    // line.
    const std::vector<std::string> expected = {"ProcessHvsEntry [RunMode=ab] line=14, err=13:Type mismatch",
                                               "ProcessHvsEntry [sDialPhone=123] line=62, err=13:Type mismatch"};
    EXPECT_EQ(f.Errors(), expected);
}

TEST(HvsReader, OlderTransferTypesAreConverted) {
    // Types 0 to 5 are the older numbers; of these only 4 keeps its value. 21 passes through
    // unchanged, so both "2" and "21" end as 21.
    const std::vector<std::pair<std::string, std::int16_t>> cases = {{"0", 11}, {"1", 13}, {"2", 21}, {"3", 23},
                                                                     {"4", 4},  {"5", 31}, {"21", 21}};
    for (const auto& [text, type] : cases) {
        hvtesting::LoaderFixture<> f;
        const std::int16_t idx = f.Load(kHead + "[M]\niXferType=" + text + "\n");
        ASSERT_GE(idx, 1);
        EXPECT_EQ(f.FirstModule(idx).iXferType, type) << text;
    }
}

TEST(HvsReader, DesignerReadsRetryAndDelayAsNumbers) {
    hvtesting::LoaderFixture<hvcommon::StoreVariant::Designer> f;
    const std::int16_t idx = f.Load(kHead + "[M]\nsDialRetry2=7\nsDialDelay 4=x\nsDialDelay 1=30\n", "Scripts\\t.hvs",
                                    hvcommon::kCallerDesigner);
    ASSERT_GE(idx, 1);
    const auto& m = f.FirstModule(idx);
    EXPECT_EQ(m.sDialRetry[2], 7);
    // "x" does not convert, so the slot keeps its 5 and the one error expected below is logged. In
    // the engine's store these delays are text, in the designer's they are numbers.
    EXPECT_EQ(m.sDialDelay[4], 5);
    EXPECT_EQ(m.sDialDelay[1], 30);
    EXPECT_EQ(f.Errors().size(), 1u);
}

TEST(HvsReader, ModulesFormOneChainInFileOrder) {
    hvtesting::LoaderFixture<> f;
    const std::int16_t idx = f.Load(kHead + "[A]\n[B]\n[C]\n");
    ASSERT_GE(idx, 1);
    const HvsRecord& s = f.store->Hvs(idx);
    EXPECT_EQ(s.iHvmCount, 3);
    std::vector<std::string> titles;
    // Module indexes start at 1, so a next index of 0 or less ends the chain.
    for (std::int16_t m = s.iFirstHvm; m > 0; m = f.store->Hvm(m).iNextHvm) {
        EXPECT_EQ(f.store->Hvm(m).iOwnerHvsIdx, idx);
        titles.push_back(f.store->Hvm(m).Title);
        // Checked inside the loop because m has already moved past the last module when the loop
        // ends.
        if (f.store->Hvm(m).iNextHvm <= 0) {
            EXPECT_EQ(m, s.iLastHvm);
        }
    }
    // Also guards the walk itself: with an empty chain the checks in the loop would never run.
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "B", "C"}));
    // With no StartModule key in the text, the first module's title is used.
    EXPECT_EQ(s.StartModule, "A");
}

TEST(HvsReader, FindEnclosedText) {
    std::int16_t open = -1, close = -1;
    EXPECT_EQ(hvcommon::FindEnclosedText(1, "on {1} goto [Sub [x]] more", "[", "]", open, close), "[Sub [x]]");
    // Positions count from 1 and include the brackets: the text found is 9 characters long, from
    // 13 to 21. The inner pair is counted, so the first ] does not end it.
    EXPECT_EQ(open, 13);
    EXPECT_EQ(close, 21);
    EXPECT_EQ(hvcommon::FindEnclosedText(1, "[a [b]", "[", "]", open, close), "");
    // Here the inner pair closes but the outer one does not. The search does not fall back to
    // "[b]", and both positions are reset to 0 instead of keeping 13 and 21.
    EXPECT_EQ(open, 0);
    EXPECT_EQ(close, 0);
    EXPECT_EQ(hvcommon::FindEnclosedText(1, "on {Timeout5} goto [x]", "{", "}", open, close), "{Timeout5}");
    EXPECT_EQ(open, 4);
    EXPECT_EQ(close, 13);
    // A start of 0 lies before the first position and finds nothing.
    EXPECT_EQ(hvcommon::FindEnclosedText(0, "[a]", "[", "]", open, close), "");
    // Starting on the ] of "[a]", the search passes over that unmatched bracket and takes the next
    // full pair.
    EXPECT_EQ(hvcommon::FindEnclosedText(3, "[a] [b]", "[", "]", open, close), "[b]");
    EXPECT_EQ(open, 5);
}

} // namespace
