// Scripts drawn and set in the designer's module dialogs run in the engine:
// each case places its modules, sets their fields through the dialogs'
// handlers and saves the script; "Set and Run Current Script" starts the
// engine program beside the designer (HvMulti, hidden, on the simulated
// switch at twenty times real speed); hvphone rings the line and plays the
// caller; the case then reads in the engine's trace, its result log and the
// files it made that the module did what its dialog chose.
#include <designer/DiagramRules.h>
#include <designer/ModuleDialogs.h>
#include <designer/frmMain.h>

#include <hvcommon/HvDialogs.h>
#include <hvdb/Dao.h>
#include <hvdde/Dde.h>
#include <hvtesting/EventLoop.h>
#include <hvtesting/LogFiles.h>
#include <hvtesting/Processes.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using designer::ModuleDialog;
using hvtesting::IndexOfLine;

constexpr const char* kChannel = "dxxxB1C1";
constexpr const char* kCaller = "5550100";

std::string ReadAll(const std::string& fsPath) {
    std::ifstream in(fsPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The script being drawn: modules placed from the palette and set in their
// dialogs as a user does.
class Drawing {
public:
    explicit Drawing(designer::frmMain& main) : main_(main), doc_(*main.CurrentDoc()) {}

    // A module of the palette's type placed on the page; its box.
    std::int16_t Place(const std::string& type) {
        const auto key = std::find(designer::kPaletteKeys.begin(), designer::kPaletteKeys.end(), type);
        EXPECT_NE(key, designer::kPaletteKeys.end()) << type;
        std::set<std::int16_t> before;
        for (const auto& [box, _] : doc_.DoBox) before.insert(box);
        main_.asxToolbarModules_Click(static_cast<int>(key - designer::kPaletteKeys.begin()) + 1, type);
        const int n = placed_++;
        doc_.ShowTop_MouseDown(Qt::LeftButton, QPoint(40 + 220 * (n % 3), 20 + 160 * (n / 3)));
        main_.asxToolbarModules_Click(1, "Arrow");
        for (const auto& [box, _] : doc_.DoBox)
            if (!before.count(box)) return box;
        ADD_FAILURE() << "no box placed for " << type;
        return 0;
    }

    // The box's property dialog, opened as by a double click.
    template <class D = ModuleDialog>
    D& Dialog(std::int16_t box) {
        doc_.DoBoxInfo_Click(box);
        for (auto& d : main_.ModuleDialogForms)
            if (d && d->property("moduleIdx").toInt() == doc_.ModuleOfBox(box))
                if (auto* typed = qobject_cast<D*>(d.data())) return *typed;
        throw std::runtime_error("no dialog of the wanted type for box " + std::to_string(box));
    }

    // A module placed and named in its dialog; its dialog, left open.
    template <class D = ModuleDialog>
    D& Module(const std::string& type, const std::string& title) {
        D& d = Dialog<D>(Place(type));
        d.txtModTitle->setText(QString::fromStdString(title));
        return d;
    }

    // A Hangup the Call module of that title.
    void Hangup(const std::string& title) { Module("Hangup the Call", title).cmdOK_Click(); }

    // A path composed in the dialog's path editor.
    static void Path(ModuleDialog& d, const std::string& trigger, const std::string& dest,
                     const std::string& seconds = "") {
        d.frmPaths->cmbTrig->setEditText(QString::fromStdString(trigger));
        d.frmPaths->txtTout->setText(QString::fromStdString(seconds));
        d.frmPaths->cmbDest->setEditText(QString::fromStdString(dest));
        d.frmPaths->cmdAddPath_Click();
        d.frmPaths->cmbDest->setEditText("");
    }

    // The script starts at the module of the dialog (its box's popup command).
    void Start(ModuleDialog& d) { Start(d.iDoBoxIdx); }
    void Start(std::int16_t box) {
        doc_.DoBox_MouseDown(box, Qt::RightButton, QPoint(1, 1), QPoint(1, 1));
        doc_.moduleMenu->hide();
        doc_.menu_RightClickPopup_Click("StartModule");
    }

    designer::frmMain& main_;
    designer::frmDocument& doc_;

private:
    int placed_ = 0;
};

// What a case sees of its call.
struct Call {
    hvtesting::TempProgramFolder& folder;
    std::vector<std::string> trace; // the engine's trace log at the end of the call
    long ready = 0; // its line where the line became ready for the call
    std::string results; // the script's result log
    std::vector<std::string> dde; // what the DDE source of the case was sent

    long Line(const std::string& text, long from = -1) const {
        return IndexOfLine(trace, text, from < 0 ? ready : from);
    }
    // The line where the module of that type and title started, or -1.
    long Ran(const std::string& type, const std::string& title, long from = -1) const {
        return Line("      RunModule start [" + type + ",[" + title + "]", from);
    }
    // Whether the result log holds that variable with that value.
    bool Result(const std::string& name, const std::string& value) const {
        return results.find("[" + name + "]{" + value + "}") != std::string::npos;
    }
};

struct Case {
    const char* name;
    // Draws and sets the script; the program folder is ready for files the
    // script uses.
    std::function<void(Drawing&, Call&)> draw;
    // What the far end does after ringing (hvphone run lines).
    std::vector<std::string> phone;
    std::function<void(const Call&)> check;
    // A DDE source served during the call: application and topic.
    const char* ddeSource = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// A small sound under a name the script uses (program-folder path).
void Sound(const Call& c, const std::string& designPath) {
    const std::string to = c.folder.Path(designPath);
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(hvtesting::TempProgramFolder::SourceDir() + "/dist/system/pcm8kHz16m.wav", to,
                  fs::copy_options::overwrite_existing);
}

// The program folder, the designer's window and the engine it starts, for
// one case. A call is over when the engine has hung up and waits for the
// next one.
class DesignedScriptCall : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        folder_.CopyStarter();
        folder_.WriteFile("HV.INI", "[Log]\nHalvern=10\nzkTel=1\nScripts=on\n[SimulatedBoard]\nTimeScale=0.05\n");
        folder_.WriteBoardConfig(std::string("<Config><Channels><Channel><Name>") + kChannel +
                                 "</Name><Script>Scripts\\Case.hvs</Script><RingsBeforeAnswer>2</RingsBeforeAnswer>"
                                 "</Channel></Channels></Config>");
        // The engine program in the program folder, as an installation has
        // it (it finds its control library and script host in its own folder).
        fs::create_symlink(HV_MULTI_PATH, folder_.Path("HvMulti"));
        main_.settings.SetIniPath();
        const auto start = main_.startProgram;
        main_.startProgram = [this, start](const std::vector<std::string>& argv) {
            std::vector<std::string> hidden = argv;
            hidden.push_back("-hide");
            return engine_ = start(hidden);
        };
        main_.OpenScriptDocument("");
        ASSERT_NE(main_.CurrentDoc(), nullptr);
    }

    void TearDown() override {
        if (engine_ <= 0) return;
        hvtesting::KillAtEnd end{engine_};
        ASSERT_EQ(::kill(engine_, SIGTERM), 0);
        const int code = hvtesting::WaitForExit(engine_, 60);
        end.reaped = code != -1;
        EXPECT_EQ(code, 0);
    }

    // The line of the text in the trace at or after `from`, serving this
    // process's event loop (a DDE source of the case) meanwhile; -1 when it
    // does not come within the seconds.
    long Await(const std::string& text, long from, int seconds) {
        long at = -1;
        hvtesting::RunLoopUntil([&] { return (at = IndexOfLine(hvtesting::ReadRecentTraceLog(), text, from)) >= 0; },
                                std::chrono::seconds(seconds));
        return at;
    }

    hvtesting::TempProgramFolder folder_;
    designer::frmMain main_;
    pid_t engine_ = 0;
};

TEST_P(DesignedScriptCall, RunsAsItsDialogsSetIt) {
    const Case& c = GetParam();
    Call call{folder_, {}, 0, {}, {}};
    Drawing drawing(main_);
    {
        // A message box asked while drawing fails the case.
        hvtesting::ScriptedDialogs none;
        c.draw(drawing, call);
    }
    if (HasFatalFailure()) return;
    const std::string script = folder_.Path("Scripts\\Case.hvs");
    {
        hvtesting::ScriptedDialogs dialogs({hvcommon::DialogAnswer::Text(script)});
        main_.SaveCurrentScript();
    }
    ASSERT_EQ(main_.store.Hvs(drawing.doc_.iAssociatedHvs).iModified, 0);

    hvdde::Topic source;
    if (c.ddeSource) {
        const std::string name = c.ddeSource;
        const std::size_t bar = name.find('|');
        source.OnPoke([&](const std::string& item, const std::string& data) {
            call.dde.push_back("poke " + item + "=" + data);
            return true;
        });
        source.OnExecute([&](const std::string& command) {
            call.dde.push_back("execute " + command);
            return true;
        });
        const auto listened = source.Listen(name.substr(0, bar), name.substr(bar + 1), folder_.Root());
        ASSERT_TRUE(listened.ok()) << listened.error();
    }

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    main_.SetAndRunCurrentScript();
    ASSERT_GT(engine_, 0);
    EXPECT_EQ(main_.settings.GetIniString("RARoduv", "DefaultScript"), script);
    ASSERT_GE(hvtesting::WaitForTraceLine("init  main form load end", 60), 0);
    call.ready = hvtesting::WaitForTraceLine("event EV_TIMEOUT_AFTERIDLE_ALLOWOUT, iCode=9013", 30);
    ASSERT_GE(call.ready, 0);

    std::string lines =
        std::string("call ") + kChannel + " --ani " + kCaller + " --rings 3\nexpect connected --within 30\n";
    for (const std::string& l : c.phone) lines += l + "\n";
    const std::string phoneScript = folder_.WriteFile("phone.txt", lines);
    const std::string heard = folder_.Path("phone.out");
    const int out = ::open(heard.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    const pid_t phone = hvtesting::StartProgram({HVPHONE_PATH, "--home", folder_.Root(), "run", phoneScript}, out);
    ::close(out);
    ASSERT_GT(phone, 0);
    hvtesting::KillAtEnd endPhone{phone};
    const long hungUp = Await("      HangupCall start (", call.ready, 60);
    ASSERT_GE(hungUp, 0) << ReadAll(heard);
    ASSERT_GE(Await("state Waiting for a call...", hungUp, 30), 0);
    const int phoneCode = hvtesting::WaitForExit(phone, 30);
    endPhone.reaped = phoneCode != -1;
    EXPECT_EQ(phoneCode, 0) << "the far end's expectations: " << ReadAll(heard);

    call.trace = hvtesting::ReadRecentTraceLog();
    call.results = ReadAll(folder_.Path("Scripts\\Case.hvl"));
    c.check(call);
    if (HasFailure()) {
        std::ostringstream shown;
        for (std::size_t i = static_cast<std::size_t>(call.ready); i < call.trace.size(); ++i)
            shown << call.trace[i] << "\n";
        ADD_FAILURE() << "the engine's trace of the call:\n" << shown.str();
    }
}

// --- the cases ---------------------------------------------------------------------------------

// Send Email, without a recipient, as the start module: its fail path drawn
// with the popup command.
void DrawSendEmail(Drawing& d, Call&) {
    const std::int16_t send = d.Place("Send Email");
    const std::int16_t bye = d.Place("Hangup the Call");
    d.Start(send);
    d.doc_.DoBox_MouseDown(send, Qt::RightButton, QPoint(1, 1), QPoint(1, 1));
    d.doc_.moduleMenu->hide();
    d.doc_.menu_RightClickPopup_Click("onFail");
    d.doc_.DoBox_MouseDown(bye, Qt::LeftButton, QPoint(1, 1), QPoint(1, 1));
}

void CheckSendEmail(const Call& c) {
    const long sent = c.Line("      RunModule start [Send Email,[");
    ASSERT_GE(sent, 0);
    const long hangup = c.Line("      RunModule start [Hangup the Call,[", sent);
    ASSERT_GE(hangup, 0);
    EXPECT_LT(hangup, c.Line("      HangupCall start (Hangup Module)"));
    EXPECT_NE(c.results.find("_SendResult]{ERROR no recipient address}"), std::string::npos) << c.results;
}

// An Evaluate whose expression and paths were typed in its dialog.
void DrawEvaluate(Drawing& d, Call&) {
    d.Hangup("Yes");
    d.Hangup("No");
    auto& eval = d.Module<designer::frmDbiEvalExpr>("Evaluate", "Check");
    eval.txtSoundFile->setPlainText("2 >\n 1");
    eval.txtNewRV->setText("Verdict");
    eval.chkStoreRVinLog->setChecked(true);
    Drawing::Path(eval, "True", "Yes");
    Drawing::Path(eval, "False", "No");
    eval.cmdOK_Click();
    d.Start(eval);
}

void CheckEvaluate(const Call& c) {
    const long evaluated = c.Ran("Evaluate", "Check");
    ASSERT_GE(evaluated, 0);
    EXPECT_GE(c.Ran("Hangup the Call", "Yes", evaluated), 0);
    EXPECT_EQ(c.Ran("Hangup the Call", "No", evaluated), -1);
    EXPECT_TRUE(c.Result("Verdict", "True")) << c.results;
}

// A Play module: the sound typed, played once and replayed once.
void DrawPlay(Drawing& d, Call& c) {
    Sound(c, "Scripts\\Welcome.wav");
    auto& play = d.Module<designer::frmDbiPlay>("Play", "Greeting");
    play.txtSoundFile0->setText("Welcome.wav");
    play.txtReplayCount->setText("1");
    play.txtPauseTime->setText("0");
    play.cmdOK_Click();
    d.Start(play);
}

void CheckPlay(const Call& c) {
    const long first = c.Line("state [Greeting] Playing (Welcome.wav)");
    ASSERT_GE(first, 0);
    EXPECT_GE(c.Line("state [Greeting] Playing (Welcome.wav)", first + 1), 0) << "the replay";
    EXPECT_GE(c.Line("HangupCall start (no paths leaving play module [Greeting])"), 0);
}

// A Record module: the file named in the dialog, the beep before it, ended
// by the caller's # down the path drawn for it.
void DrawRecord(Drawing& d, Call&) {
    d.Hangup("Saved");
    auto& rec = d.Module<designer::frmDbiRec>("Record", "Message");
    rec.txtSoundFile->setText("Caller.wav");
    rec.cmbPlayBeep->setCurrentIndex(rec.cmbPlayBeep->findText("Play beep before recording"));
    Drawing::Path(rec, "Digit #", "Saved");
    rec.cmdOK_Click();
    d.Start(rec);
}

void CheckRecord(const Call& c) {
    const std::string file = c.folder.Path("Scripts\\Caller.wav");
    EXPECT_EQ(ReadAll(file).substr(0, 4), "RIFF") << file;
    EXPECT_GE(c.Ran("Hangup the Call", "Saved"), 0);
    EXPECT_NE(c.results.find("[Message]{"), std::string::npos) << c.results;
    EXPECT_NE(c.results.find("Caller.wav}"), std::string::npos) << c.results;
}

// A Get Numbers module: its prompt, a maximum of four digits, a verifying
// script that accepts only 1234, the success and fail paths.
void DrawGetNumbers(Drawing& d, Call& c) {
    Sound(c, "Scripts\\AskAccount.wav");
    d.Hangup("Done");
    d.Hangup("Rejected");
    auto& get = d.Module<designer::frmDbiGetNbrs>("Get Numbers", "Account");
    get.txtSoundFile[1]->setText("AskAccount.wav");
    get.txtNbrLenMin->setText("0");
    get.txtNbrLenMax->setText("4");
    get.txtReplayCount->setText("0");
    get.txtVbScript->setPlainText("Set hv = CreateObject(\"Halvern.CommandLink\")\n"
                                  "If \"$RV[Account]\" = \"1234\" Then\n"
                                  "  hv.Run_ResultReturn $RV_LINEID, \"verify_pass\"\n"
                                  "Else\n"
                                  "  hv.Run_ResultReturn $RV_LINEID, \"verify_fail\"\n"
                                  "End If\n");
    Drawing::Path(get, "Success", "Done");
    Drawing::Path(get, "Fail", "Rejected");
    get.cmdOK_Click();
    d.Start(get);
}

void CheckGetNumbers(const Call& c) {
    EXPECT_TRUE(c.Result("Account", "1234")) << c.results;
    const long verifying = c.Line("      run verification");
    ASSERT_GE(verifying, 0);
    const long verified = c.Line("      GetNbr EV_MODGETNBRS_VERIFY_PASS", verifying);
    EXPECT_GE(verified, 0);
    EXPECT_GE(c.Ran("Hangup the Call", "Done", verified), 0);
    EXPECT_EQ(c.Ran("Hangup the Call", "Rejected"), -1);
}

// A Say Numbers module: a sound before, the number and its type, then the
// time-out path.
void DrawSayNumbers(Drawing& d, Call& c) {
    Sound(c, "Scripts\\YouSaid.wav");
    for (const char* n : {"2", "4", "40"}) Sound(c, std::string("system\\voice\\num\\") + n + ".wav");
    d.Hangup("Bye");
    auto& say = d.Module<designer::frmDbiSayNbrs>("Say Numbers", "Total");
    say.txtSoundFile1->setText("YouSaid.wav");
    say.txtSoundFile2->setText("42");
    const int number = say.cmbSayNbrType->findText("Number");
    ASSERT_GE(number, 0);
    say.cmbSayNbrType->setCurrentIndex(number);
    say.txtReplayCount->setText("0");
    Drawing::Path(say, "Timeout", "Bye", "0");
    say.cmdOK_Click();
    d.Start(say);
}

void CheckSayNumbers(const Call& c) {
    const long list = c.Line("play  list [");
    ASSERT_GE(list, 0);
    const std::string& played = c.trace[static_cast<std::size_t>(list)];
    const std::size_t before = played.find("YouSaid.wav,"), forty = played.find("40.wav,"), two = played.find("2.wav]");
    EXPECT_NE(before, std::string::npos) << played;
    EXPECT_LT(before, forty) << played;
    EXPECT_LT(forty, two) << played;
    EXPECT_EQ(played.find("4.wav,"), std::string::npos) << "said as digits: " << played;
    EXPECT_EQ(c.Line("play  list [", list + 1), -1) << "said again, though no replay was set";
    EXPECT_GE(c.Ran("Hangup the Call", "Bye"), 0);
}

// A Time Switch with a date typed to test: within a time window on the
// weekday chosen, or at the end of a range of dates (its edges belong to it).
// Read as the other type, neither window holds the date.
void DrawTimeSwitch(Drawing& d, bool window) {
    d.Hangup("Open");
    d.Hangup("Closed");
    auto& ts = d.Module<designer::frmDbiTimeSwitch>("Time Switch", "Hours");
    // Friday, 25 December 2026.
    ts.txtDateToCheck->setText("25 December 2026 16:45");
    if (window) {
        ts.optSwitchType_Click(1);
        ts.dtp[2]->setTime(QTime(9, 0));
        ts.dtp[3]->setTime(QTime(17, 0));
        for (std::size_t day = 1; day <= 7; ++day) ts.chkDay[day]->setChecked(day == 5);
    } else {
        ts.optSwitchType_Click(0);
        ts.dtp[0]->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        ts.dtp[1]->setDateTime(QDateTime(QDate(2026, 12, 25), QTime(16, 45)));
        for (std::size_t day = 1; day <= 7; ++day) ts.chkDay[day]->setChecked(false);
    }
    Drawing::Path(ts, "True", "Open");
    Drawing::Path(ts, "False", "Closed");
    ts.cmdOK_Click();
    d.Start(ts);
}

void CheckTimeSwitch(const Call& c) {
    EXPECT_GE(c.Line("] falls within ["), 0);
    EXPECT_GE(c.Ran("Hangup the Call", "Open"), 0);
    EXPECT_EQ(c.Ran("Hangup the Call", "Closed"), -1);
}

// A Run Program module: the command typed, waited for; the result file it
// writes chooses the path and gives the module's result variable.
void DrawRunProgram(Drawing& d, Call& c) {
    d.Hangup("Done");
    d.Hangup("Failed");
    auto& run = d.Module<designer::frmDbiRun>("Run Program", "Job");
    const std::string result = c.folder.Path("Scripts\\SHLRESLT.TXT");
    run.txtSoundFile[0]->setText(QString::fromStdString("/bin/sh -c \"printf 'Success\\n42\\n' > " + result + "\""));
    run.cmbRunMode->setCurrentIndex(0);
    run.cmbRunWait->setCurrentIndex(1);
    Drawing::Path(run, "Success", "Done");
    Drawing::Path(run, "Fail", "Failed");
    run.cmdOK_Click();
    d.Start(run);
}

void CheckRunProgram(const Call& c) {
    EXPECT_TRUE(fs::exists(c.folder.Path("Scripts\\SHLRESLT.TXT.last")));
    EXPECT_TRUE(c.Result("Job", "42")) << c.results;
    EXPECT_GE(c.Ran("Hangup the Call", "Done"), 0);
}

// A Run VB Script module: the script typed sets a result variable and
// returns a word that names a path; the module plays its hold sound and
// waits for both.
void DrawVbScript(Drawing& d, Call& c) {
    Sound(c, "Scripts\\Hold.wav");
    d.Hangup("Blue");
    d.Hangup("Other");
    auto& vbs = d.Module<designer::frmDbiVbScript>("Run VB Script", "Paint");
    vbs.txtVbScript->setPlainText("Set hv = CreateObject(\"Halvern.CommandLink\")\n"
                                  "hv.RvSet $RV_LINEID, \"Colour\", \"blue\"\n"
                                  "hv.Run_ResultReturn $RV_LINEID, \"blue\"\n");
    vbs.txtSoundFile->setText("Hold.wav");
    vbs.cmbRunWait->setCurrentIndex(2);
    Drawing::Path(vbs, "blue", "Blue");
    Drawing::Path(vbs, "Fail", "Other");
    vbs.cmdOK_Click();
    d.Start(vbs);
}

void CheckVbScript(const Call& c) {
    const long waits = c.Line("      Run Script waiting. iRunWait=2 ");
    ASSERT_GE(waits, 0);
    EXPECT_LT(c.Line("play  start ok", waits), c.Ran("Hangup the Call", "Blue")) << "the hold sound";
    EXPECT_TRUE(c.Result("Colour", "blue")) << c.results;
    EXPECT_GE(c.Ran("Hangup the Call", "Blue"), 0);
    EXPECT_EQ(c.Ran("Hangup the Call", "Other"), -1);
}

// DDE modules: a poke of the caller's number, then a command, to a source
// that serves the topic typed.
void DrawDdeServed(Drawing& d, Call&) {
    d.Hangup("Done");
    d.Hangup("Failed");
    auto& exec = d.Module<designer::frmDbiDde>("DDE", "Refresh");
    exec.txtSoundFile[0]->setText("Ledger|Calls");
    exec.optDdeType_Click(0);
    exec.txtSoundFile[2]->setText("[Refresh]");
    Drawing::Path(exec, "Success", "Done");
    Drawing::Path(exec, "Fail", "Failed");
    exec.cmdOK_Click();
    auto& poke = d.Module<designer::frmDbiDde>("DDE", "Tell");
    poke.txtSoundFile[0]->setText("Ledger|Calls");
    poke.txtSoundFile[1]->setText("Caller");
    poke.optDdeType_Click(1);
    poke.txtSoundFile[2]->setText("$RV_CIDNUMBER");
    Drawing::Path(poke, "Success", "Refresh");
    Drawing::Path(poke, "Fail", "Failed");
    poke.cmdOK_Click();
    d.Start(poke);
}

void CheckDdeServed(const Call& c) {
    EXPECT_EQ(c.dde, (std::vector<std::string>{std::string("poke Caller=") + kCaller, "execute [Refresh]"}));
    EXPECT_GE(c.Ran("Hangup the Call", "Done"), 0);
    EXPECT_EQ(c.Ran("Hangup the Call", "Failed"), -1);
}

// A DDE command to a topic no program serves takes the fail path.
void DrawDdeUnserved(Drawing& d, Call&) {
    d.Hangup("Done");
    d.Hangup("Failed");
    auto& exec = d.Module<designer::frmDbiDde>("DDE", "Refresh");
    exec.txtSoundFile[0]->setText("Nobody|Calls");
    exec.optDdeType_Click(0);
    exec.txtSoundFile[2]->setText("[Refresh]");
    Drawing::Path(exec, "Success", "Done");
    Drawing::Path(exec, "Fail", "Failed");
    exec.cmdOK_Click();
    d.Start(exec);
}

void CheckDdeUnserved(const Call& c) {
    EXPECT_GE(c.Line("DDE error " + std::to_string(hvdde::kErrNoConversation)), 0);
    EXPECT_GE(c.Ran("Hangup the Call", "Failed"), 0);
    EXPECT_EQ(c.Ran("Hangup the Call", "Done"), -1);
}

// A Database Query of the script's own database file looks the caller up;
// an Evaluate takes the name found into a result variable and the path it names.
void DrawDatabaseQuery(Drawing& d, Call& c) {
    {
        hvdb::DBEngine engine;
        hvdb::Workspace ws = engine.CreateWorkspace("", "", "", hvdb::dbUseJet);
        hvdb::Database db = ws.CreateDatabase(c.folder.Path("Scripts\\Customers.mdb"));
        db.Execute("CREATE TABLE Customers (Phone TEXT, Name TEXT)");
        db.Execute("INSERT INTO Customers VALUES (?, ?)", {hvdb::Value("5550199"), hvdb::Value("Bob")});
        db.Execute("INSERT INTO Customers VALUES (?, ?)", {hvdb::Value(kCaller), hvdb::Value("Alice")});
        db.Close();
    }
    d.Hangup("Known");
    d.Hangup("Unknown");
    auto& name = d.Module<designer::frmDbiEvalExpr>("Evaluate", "Name");
    name.txtSoundFile->setPlainText("$RV[Lookup_1_1]");
    name.txtNewRV->setText("Customer");
    name.chkStoreRVinLog->setChecked(true);
    Drawing::Path(name, "Alice", "Known");
    Drawing::Path(name, "False", "Unknown");
    name.cmdOK_Click();
    auto& query = d.Module<designer::frmDbiDbQuery>("Database Query", "Lookup");
    query.txtDatabase->setText("Customers.mdb");
    query.txtSql->setPlainText("SELECT Name FROM Customers\nWHERE Phone = $RV_CIDNUMBER");
    Drawing::Path(query, "Success", "Name");
    Drawing::Path(query, "Fail", "Unknown");
    query.cmdOK_Click();
    d.Start(query);
}

void CheckDatabaseQuery(const Call& c) {
    EXPECT_TRUE(c.Result("Lookup_RowCount", "1")) << c.results;
    EXPECT_TRUE(c.Result("Customer", "Alice")) << c.results;
    EXPECT_GE(c.Ran("Hangup the Call", "Known"), 0);
    EXPECT_EQ(c.Ran("Hangup the Call", "Unknown"), -1);
}

// A Hangup the Call module renamed in its dialog as the start module.
void DrawHangup(Drawing& d, Call&) {
    auto& bye = d.Module("Hangup the Call", "Goodbye");
    bye.cmdOK_Click();
    d.Start(bye.iDoBoxIdx);
}

void CheckHangup(const Call& c) {
    const long ran = c.Ran("Hangup the Call", "Goodbye");
    ASSERT_GE(ran, 0);
    EXPECT_GE(c.Line("      HangupCall start (Hangup Module)", ran), 0);
}

// The rows of a queue database of the program folder: the columns asked,
// each row's values joined by "|".
std::vector<std::string> QueueRows(const Call& c, const std::string& file, const std::string& select) {
    std::vector<std::string> rows;
    hvdb::DBEngine engine;
    hvdb::Database db = engine.CreateWorkspace("", "", "", hvdb::dbUseJet).OpenDatabase(c.folder.Path(file));
    hvdb::Recordset rs = db.OpenRecordset(select);
    while (!rs.Eof()) {
        std::string row;
        for (int i = 0; i < rs.FieldCount(); ++i) row += (i ? "|" : "") + rs.Field(i).toText();
        rows.push_back(row);
        rs.MoveNext();
    }
    db.Close();
    return rows;
}

// A Send Email module: its recipient, subject with the caller's number,
// message, SMTP server and retries typed; the row it queues for the sender.
void DrawSendEmailRow(Drawing& d, Call&) {
    d.Hangup("Sent");
    d.Hangup("Failed");
    auto& mail = d.Module<designer::frmDbiEmail>("Send Email", "Notify");
    mail.txtSoundFile[0]->setText("desk@example.com");
    mail.txtSoundFile[1]->setText("Call from $RV_CIDNUMBER");
    mail.txtMessage->setPlainText("Please call back.");
    mail.optEmailMechanism_Click(1);
    mail.txtSmtpServer[1]->setText("mail.example.com");
    mail.txtSendRetries->setText("2");
    Drawing::Path(mail, "Success", "Sent");
    Drawing::Path(mail, "Fail", "Failed");
    mail.cmdOK_Click();
    d.Start(mail);
}

void CheckSendEmailRow(const Call& c) {
    EXPECT_EQ(QueueRows(c, "data\\EmailQue.mdb",
                        "SELECT ToAddress, MsgSubject, MsgMessage, gw1_SmtpServ, SendRetriesLeft FROM MsgQue"),
              (std::vector<std::string>{std::string("desk@example.com|Call from ") + kCaller +
                                        "|Please call back.|mail.example.com|2"}));
    EXPECT_GE(c.Ran("Hangup the Call", "Sent"), 0);
}

// A Phone Message module: the number, message, script, variables, line and
// retries and delay of its first call typed; the call it queues. Its line is one this
// switch does not have, so that the queued call stays in the queue.
void DrawPhoneMessage(Drawing& d, Call&) {
    d.Hangup("Queued");
    d.Hangup("Failed");
    auto& msg = d.Module<designer::frmDbiDialout>("Phone Message", "Alert");
    msg.txtPhone[0]->setText("5550123");
    msg.txtWelc[0]->setText("Alert.wav");
    msg.txtScript[0]->setText("Scripts\\Alert.hvs");
    msg.txtVariables[0]->setText("[Caller]{$RV_CIDNUMBER}");
    msg.txtLineSelection[0]->setText("7");
    msg.txtReplayCount[0]->setText("3");
    msg.txtPauseTime[0]->setText("9");
    Drawing::Path(msg, "Success", "Queued");
    Drawing::Path(msg, "Fail", "Failed");
    msg.cmdOK_Click();
    d.Start(msg);
}

void CheckPhoneMessage(const Call& c) {
    const auto rows = QueueRows(
        c, "data\\OutDialQue.mdb",
        "SELECT PhoneNumber, AnnounceMessage, Script, LineSelection, CallRetriesLeft, DelayBetweenRetries, RV "
        "FROM CallQue");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
              std::string("5550123|Alert.wav|Scripts\\Alert.hvs|,7,|3|9|[Caller]{") + kCaller +
                  "}[QueuedFrom]{Scripts\\Case.hvs}");
    EXPECT_GE(c.Ran("Hangup the Call", "Queued"), 0);
}

// A Pager Message module: the pager's number, message and line typed; the
// numeric page it queues.
void DrawPagerMessage(Drawing& d, Call&) {
    d.Hangup("Queued");
    d.Hangup("Failed");
    auto& page = d.Module<designer::frmDbiPage>("Pager Message", "Page");
    page.txtTelephone->setText("5550177");
    page.txtMessage->setText("$RV_CIDNUMBER");
    page.txtLinesUsed->setText("7");
    Drawing::Path(page, "Success", "Queued");
    Drawing::Path(page, "Fail", "Failed");
    page.cmdOK_Click();
    d.Start(page);
}

void CheckPagerMessage(const Call& c) {
    EXPECT_EQ(
        QueueRows(c, "data\\OutDialQue.mdb", "SELECT PhoneNumber, AnnounceMessage, LineSelection, Script FROM CallQue"),
        (std::vector<std::string>{std::string("5550177|") + kCaller + "|,7,|DIAL_PAGER_NUMERIC"}));
    EXPECT_GE(c.Ran("Hangup the Call", "Queued"), 0);
}

// A Transfer Call module: a blind hook-flash transfer to the extension
// typed, then its success path.
void DrawTransfer(Drawing& d, Call&) {
    d.Hangup("Done");
    d.Hangup("Failed");
    auto& xfer = d.Module<designer::frmDbiXfer>("Transfer Call", "Desk");
    xfer.txtSoundFile->setText("201");
    xfer.optXferType_Click(11);
    Drawing::Path(xfer, "Success", "Done");
    Drawing::Path(xfer, "Fail", "Failed");
    xfer.cmdOK_Click();
    d.Start(xfer);
}

void CheckTransfer(const Call& c) {
    EXPECT_GE(c.Line("[Desk] Blind Hookflash Transfer to 201"), 0);
    EXPECT_GE(c.Ran("Hangup the Call", "Done"), 0);
    EXPECT_EQ(c.Ran("Hangup the Call", "Failed"), -1);
}

const Case kCases[] = {
    {"SendEmailWithoutARecipientAtTheStartFollowsTheDrawnFailPath", DrawSendEmail, {}, CheckSendEmail},
    {"EvaluateTakesThePathOfItsResult", DrawEvaluate, {}, CheckEvaluate},
    {"PlayPlaysTheTypedSoundAndItsReplay",
     DrawPlay,
     {"expect play-start --within 30", "expect play-start --within 30"},
     CheckPlay},
    {"RecordRecordsIntoTheTypedFileUntilThePathKey",
     DrawRecord,
     {"expect tone beep --within 30", "expect record-start --within 30", std::string("digits ") + kChannel + " #"},
     CheckRecord},
    {"GetNumbersTakesAtMostTheTypedLengthAndItsScriptVerifiesIt",
     DrawGetNumbers,
     {"expect play-start --within 30", std::string("digits ") + kChannel + " 123456"},
     CheckGetNumbers},
    {"SayNumbersSaysTheNumberAsTheChosenType", DrawSayNumbers, {"expect play-start --within 30"}, CheckSayNumbers},
    {"TimeSwitchWindowOnTheChosenDayHoldsTheTypedDate",
     [](Drawing& d, Call&) { DrawTimeSwitch(d, true); },
     {},
     CheckTimeSwitch},
    {"TimeSwitchDateRangeHoldsTheTypedDateAtItsEnd",
     [](Drawing& d, Call&) { DrawTimeSwitch(d, false); },
     {},
     CheckTimeSwitch},
    {"RunProgramRunsTheTypedCommandAndReadsItsResult", DrawRunProgram, {}, CheckRunProgram},
    {"RunVbScriptRunsTheTypedScriptAndTakesThePathItReturns",
     DrawVbScript,
     {"expect play-start --within 30"},
     CheckVbScript},
    {"DdePokesAndExecutesAtTheServedTopic", DrawDdeServed, {}, CheckDdeServed, "Ledger|Calls"},
    {"DdeWithoutASourceTakesTheFailPath", DrawDdeUnserved, {}, CheckDdeUnserved},
    {"DatabaseQueryLooksTheCallerUpForTheNextModule", DrawDatabaseQuery, {}, CheckDatabaseQuery},
    {"HangupHangsUp", DrawHangup, {"expect disconnected --within 30"}, CheckHangup},
    {"SendEmailQueuesTheTypedMessage", DrawSendEmailRow, {}, CheckSendEmailRow},
    {"PhoneMessageQueuesTheTypedCall", DrawPhoneMessage, {}, CheckPhoneMessage},
    {"PagerMessageQueuesTheTypedPage", DrawPagerMessage, {}, CheckPagerMessage},

    {"TransferCallDialsTheTypedExtension", DrawTransfer, {"expect dial 201 --within 30"}, CheckTransfer},
};

INSTANTIATE_TEST_SUITE_P(EachModuleType, DesignedScriptCall, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
