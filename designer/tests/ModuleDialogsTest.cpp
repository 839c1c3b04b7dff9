// The module property dialogs driven offscreen through their handlers: the
// path text rules, the path editor, the frame's Apply / OK / Cancel and its
// question, a rename reaching every open dialog, and the Play dialog from the
// module record to the saved file.
#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/ModuleDialogs.h>
#include <designer/frmMain.h>
#include <designer/modHvsSave.h>

#include <hvcommon/Help.h>
#include <hvcommon/HvDialogs.h>
#include <hvcommon/HvPaths.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace {

using hvcommon::DialogAnswer;

std::string S(const QString& s) { return s.toStdString(); }
std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

struct Designer {
    hvtesting::TempProgramFolder folder;
    std::unique_ptr<designer::frmMain> main;
    std::vector<std::vector<std::string>> started;
    std::string path;
    Designer() {
        designer::ResetFileDialogFolders();
        main = std::make_unique<designer::frmMain>();
        main->startProgram = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return 0;
        };
        main->showHelp = [](int) {};
    }
    void Open(const std::string& text) {
        path = folder.WriteFile("Scripts\\Menu.hvs", text, hvtesting::LineEnds::AsGiven);
        ASSERT_GT(main->OpenScriptDocument(path), 0);
    }
    designer::frmDocument* Doc() { return main->CurrentDoc(); }
    hvcommon::DesignerHvmRecord& Module(std::int16_t box) { return main->store.Hvm(Doc()->ModuleOfBox(box)); }
    template <class T>
    T* Dialog(std::int16_t box) {
        Doc()->DoBoxInfo_Click(box);
        for (auto& d : main->ModuleDialogForms)
            if (d && d->property("moduleIdx").toInt() == Doc()->ModuleOfBox(box)) return qobject_cast<T*>(d.data());
        return nullptr;
    }
};

// Box 1 a Play module, box 2 a second Play module whose path names the first,
// box 3 a Record module, box 4 a Pager Message module.
const std::string kMenu =
    "Version=5.0\r\nDefaultModuleDisplayHeight=\r\nStartModule=Main\r\nRunAtHangup=\r\nStartWithoutAnswer=0\r\n"
    "CtmAsiName=\r\n\r\n[Main]\r\nType=Play\r\nDispSize=69\r\nTxt=\r\nPlayFile1=hello.wav\r\nReplay=3,4\r\n"
    "strTtsText=Welcome\r\non {1} goto [Again]\r\nPosition=10,10\r\n\r\n[Again]\r\nType=Play\r\nDispSize=69\r\n"
    "Txt=\r\nReplay=2,5\r\nstrTtsText=\r\non {timeout 5} goto [Main]\r\non {2} gosub [Main] return [Again]\r\n"
    "Position=10,200\r\n\r\n[Take]\r\nType=Record\r\nDispSize=69\r\nTxt=\r\nRecFile=a.wav\r\nPlayTone=ON\r\n\r\n"
    "Position=200,10\r\n\r\n[Calc]\r\nType=Pager Message\r\nDispSize=69\r\nTxt=\r\n\r\nPosition=200,200\r\n";

TEST(DesignerModuleDialogPaths, TriggerWords) {
    const std::pair<const char*, const char*> cases[] = {{"Digit 5", "5"},
                                                         {"Digit #", "#"},
                                                         {"Digit *", "*"},
                                                         {"Timeout", "timeout"},
                                                         {"Success", "success"},
                                                         {"Fail", "fail"},
                                                         {"Failure", "Failure"},
                                                         {"True", "true"},
                                                         {"False", "false"},
                                                         {"NoNumbers", "nonumbers"},
                                                         {"Busy", "Busy"},
                                                         {"exact_number", "exact_number"},
                                                         {"Insert Result Here", "Insert Result Here"}};
    for (const auto& [trigger, word] : cases) EXPECT_EQ(designer::cmbTrig2Act(trigger), word) << trigger;
}

TEST(DesignerModuleDialogPaths, NormalisedText) {
    const std::pair<const char*, const char*> cases[] = {
        // Keywords in any case and runs of blanks give single blanks and lower case;
        // every line ends with CR LF.
        {"ON {1}   GOTO   [Main]\r\n", "on {1} goto [Main]\r\n"},
        // Indented lines, comments, blank lines and a goto without destination go.
        {"  on {1} goto [Main]\r\n' note\r\n\r\non {2} goto\r\non {3} goto [B]", "on {3} goto [B]\r\n"},
        // A destination naming "return" or "gosub" stays a goto.
        {"on {1} goto [Return gosub]", "on {1} goto [Return gosub]\r\n"},
        // The return destination on the next line joins its gosub.
        {"on {1} gosub [Sub]\r\n  return [Back]", "on {1} gosub [Sub] return [Back]\r\n"},
        // rvset pairs on the path line go one per line below it.
        {"on {2} goto [A] rvset [x] {1} [y] {two}", "on {2} goto [A] rvset\r\n[x]{1}\r\n[y]{two}\r\n"},
        {"on {success} return rvset [r] {5}", "on {success} return rvset\r\n[r]{5}\r\n"},
        {"on {fail} return [Top]", "on {fail} return [Top]\r\n"},
        // A destination holding brackets reaches the next closing bracket.
        {"on {1} goto [Voicemail [x]]", "on {1} goto [Voicemail [x]]\r\n"},
        // Lines without trigger are dropped.
        {"on 1 goto [A]\r\nrandom", ""},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(designer::NormalisePathText(typed), expected) << typed;
        // Normalising again changes nothing.
        EXPECT_EQ(designer::NormalisePathText(expected), expected) << typed;
    }
}

TEST(DesignerModuleDialogPaths, EditorComposesLinesAndChecksThem) {
    Designer d;
    d.Open(kMenu);
    auto* play = d.Dialog<designer::frmDbiPlay>(1);
    ASSERT_NE(play, nullptr);
    designer::frmDbiPathsSet* ed = play->frmPaths;
    // The destinations: titles, voicemail entries and the play actions, sorted.
    QStringList dest;
    for (int i = 0; i < ed->cmbDest->count(); ++i) dest << ed->cmbDest->itemText(i);
    EXPECT_EQ(dest.size(), 4 + 4 + 10);
    EXPECT_EQ(S(dest.front()), "Again");
    EXPECT_TRUE(dest.contains("PLAY ACTION - Volume Down"));
    EXPECT_TRUE(dest.contains("Take"));
    EXPECT_FALSE(ed->txtTout->isEnabled());

    struct Case {
        const char* trigger;
        const char* destination;
        const char* seconds;
        const char* box;
        const char* line; // "" : refused
        const char* message;
    };
    const Case cases[] = {
        {"Timeout", "Again", "", "", "on {timeout 0} goto [Again]", ""},
        {"Digit #", "Take", "", "", "on {#} goto [Take]", ""},
        {"Digit 1", "Voicemail Box", "", "  12 ", "on {1} goto [Voicemail Box 12]", ""},
        {"Digit 1", "", "", "", "", "Please select destination module"},
        {"Digit 1", "Voicemail Box", "", "  ", "", "Please specify Voicemail Box Number"},
    };
    for (const Case& c : cases) {
        ed->SetPathText("");
        ed->cmbTrig->setEditText(c.trigger);
        ed->cmbTrig_Click();
        EXPECT_EQ(ed->txtTout->isEnabled(), std::string(c.trigger) == "Timeout") << c.trigger;
        ed->cmbDest->setEditText(c.destination);
        ed->cmbDest_Click();
        EXPECT_EQ(ed->txtDestId->isEnabled(), std::string(c.destination) == "Voicemail Box");
        ed->txtTout->setText(c.seconds);
        ed->txtDestId->setText(c.box);
        hvtesting::ScriptedDialogs dialogs(*c.message ? std::vector{DialogAnswer::Button(hvcommon::vbOK)}
                                                      : std::vector<DialogAnswer>{});
        ed->cmdAddPath_Click();
        if (*c.message) {
            ASSERT_EQ(dialogs.Asked().size(), 1u);
            EXPECT_EQ(dialogs.Asked()[0].prompt, c.message);
            EXPECT_EQ(ed->PathText(), "");
        } else {
            EXPECT_EQ(ed->PathText(), std::string(c.line) + "\r\n");
        }
    }
    EXPECT_EQ(S(ed->txtTout->text()), ""); // a refused line leaves the boxes as they were
    // The seconds box holds 0..3600; an "RV" text stays.
    for (const auto& [typed, shown] : {std::pair{"4000", "3600"}, {"-2", "0"}, {"RV1", "RV1"}, {"x", "0"}}) {
        ed->txtTout->setText(typed);
        ed->txtTout_LostFocus();
        EXPECT_EQ(S(ed->txtTout->text()), shown);
    }
    // "+" pressed twice adds the line twice, and Apply keeps both.
    ed->SetPathText("");
    ed->cmbTrig->setEditText("Digit 3");
    ed->cmbDest->setEditText("Take");
    ed->cmdAddPath_Click();
    ed->cmdAddPath_Click();
    play->cmdApply_Click();
    EXPECT_EQ(d.Module(1).PathBlock, "on {3} goto [Take]\r\non {3} goto [Take]\r\n");
    // A destination chosen but not added is kept by Apply, once.
    ed->cmbTrig->setEditText("Digit 4");
    ed->cmbDest->setEditText("Again");
    play->cmdApply_Click();
    play->cmdApply_Click();
    EXPECT_EQ(d.Module(1).PathBlock, "on {3} goto [Take]\r\non {3} goto [Take]\r\non {4} goto [Again]\r\n");
    // Saved, the path text stands as Apply left it: an empty line comes before the position.
    const std::string text = designer::BuildScriptText(d.main->store, d.Doc()->iAssociatedHvs, nullptr);
    EXPECT_NE(text.find("on {4} goto [Again]\r\n\r\nPosition="), std::string::npos) << text;
}

TEST(DesignerPlayDialog, FieldsFromTheModuleAndBackWithClamps) {
    struct Case {
        const char* sound;
        const char* tts;
        const char* count;
        const char* pause;
        const char* storedSound;
        const char* storedTts;
        int storedCount, storedPause;
    };
    const Case cases[] = {
        {"bye.wav", "Thank you", "7", "9", "bye.wav", "Thank you", 7, 9},
        {" a b.wav ", "one\ntwo\nthree", "25", "-3", " a b.wav ", "one two three", 20, 0},
        {"x.wav", "", "many", "RV2", "x.wav", "", 0, 0},
        {"", "", "0", "60", "", "", 0, 60},
    };
    for (const Case& c : cases) {
        Designer d;
        d.Open(kMenu);
        auto* play = d.Dialog<designer::frmDbiPlay>(1);
        ASSERT_NE(play, nullptr);
        // Filled from the module; the load's Apply leaves Apply disabled.
        EXPECT_EQ(S(play->windowTitle()), "Main");
        EXPECT_EQ(S(play->txtModTitle->text()), "Main");
        EXPECT_EQ(S(play->txtSoundFile0->text()), "hello.wav");
        EXPECT_EQ(S(play->txtSoundFile1->toPlainText()), "Welcome");
        EXPECT_EQ(S(play->txtReplayCount->text()), "3");
        EXPECT_EQ(S(play->txtPauseTime->text()), "4");
        EXPECT_EQ(S(play->frmPaths->txtPaths->toPlainText()), "on {1} goto [Again]\n");
        EXPECT_FALSE(play->cmdApply->isEnabled());
        EXPECT_EQ(S(play->tbsOptions->tabText(play->tbsOptions->count() - 1)), "Paths");
        play->txtSoundFile0->setText(c.sound);
        play->txtSoundFile1->setPlainText(c.tts);
        play->txtReplayCount->setText(c.count);
        play->txtPauseTime->setText(c.pause);
        EXPECT_TRUE(play->cmdApply->isEnabled());
        play->cmdOK_Click();
        const auto& m = d.Module(1);
        EXPECT_EQ(m.strPlayFile[1], c.storedSound) << c.sound;
        EXPECT_EQ(m.strTtsText, c.storedTts) << c.tts;
        EXPECT_EQ(m.ReplayCount, c.storedCount) << c.count;
        EXPECT_EQ(m.ReplayPause, c.storedPause) << c.pause;
        EXPECT_TRUE(d.main->ModuleDialogForms[1].isNull() || d.main->ModuleDialogForms[1]->isHidden());
    }
    // The boxes' own clamps when they lose the focus.
    Designer d;
    d.Open(kMenu);
    auto* play = d.Dialog<designer::frmDbiPlay>(1);
    play->txtReplayCount->setText("25");
    emit play->txtReplayCount->editingFinished();
    EXPECT_EQ(S(play->txtReplayCount->text()), "20");
    play->txtPauseTime->setText("RV3");
    emit play->txtPauseTime->editingFinished();
    EXPECT_EQ(S(play->txtPauseTime->text()), "RV3");
    play->txtSoundFile1->setPlainText("a\nb");
    play->cmdApply_Click();
    EXPECT_EQ(S(play->txtSoundFile1->toPlainText()), "a b"); // the box shows the stored line
}

TEST(DesignerModuleDialogFrame, CancelAndTheSaveQuestion) {
    Designer d;
    d.Open(kMenu);
    // Opened and cancelled at once: nothing asked, the record rewritten from
    // the loaded controls (the path text normalised).
    {
        hvtesting::ScriptedDialogs none;
        auto* again = d.Dialog<designer::frmDbiPlay>(2);
        ASSERT_NE(again, nullptr);
        again->cmdCancel_Click();
        EXPECT_TRUE(none.Asked().empty());
        EXPECT_EQ(d.Module(2).PathBlock, "on {timeout 5} goto [Main]\r\non {2} gosub [Main] return [Again]\r\n");
    }
    struct Case {
        int answer;
        bool staysOpen;
        int storedCount;
    };
    for (const Case& c :
         {Case{hvcommon::vbCancel, true, 3}, Case{hvcommon::vbNo, false, 3}, Case{hvcommon::vbYes, false, 9}}) {
        auto* play = d.Dialog<designer::frmDbiPlay>(1);
        ASSERT_NE(play, nullptr);
        play->txtReplayCount->setText("9");
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(c.answer)});
        play->cmdCancel_Click();
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].prompt, "Save changes to the module?");
        EXPECT_EQ(dialogs.Asked()[0].buttons & 7, hvcommon::vbYesNoCancel);
        EXPECT_EQ(d.Module(1).ReplayCount, c.storedCount);
        EXPECT_EQ(play->isVisible(), c.staysOpen);
        if (c.staysOpen) {
            // OK applies and closes without a question.
            play->txtReplayCount->setText("3");
            hvtesting::ScriptedDialogs none;
            play->cmdOK_Click();
            EXPECT_TRUE(none.Asked().empty());
        }
        QCoreApplication::processEvents();
    }
    // Ctrl+Tab on the last tab goes to the first.
    auto* play = d.Dialog<designer::frmDbiPlay>(1);
    play->tbsOptions->setCurrentIndex(play->tbsOptions->count() - 1);
    play->Form_KeyDown(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(play->tbsOptions->currentIndex(), 0);
    // Deleting the module closes its dialog without a question or a write.
    play->txtReplayCount->setText("11");
    hvtesting::ScriptedDialogs none;
    d.Doc()->SelectModuleBox(1);
    d.main->mnuDelete_Click();
    EXPECT_TRUE(none.Asked().empty());
}

TEST(DesignerModuleDialogFrame, RenameReachesEveryOpenDialogAndPath) {
    Designer d;
    d.Open(kMenu);
    auto* main = d.Dialog<designer::frmDbiPlay>(1);
    auto* again = d.Dialog<designer::frmDbiPlay>(2);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(again, nullptr);
    again->frmPaths->SetPathText("on {9} goto [Take]\r\n"); // not applied: replaced by the stored text
    main->txtModTitle->setText("  Start [menu] ");
    main->cmdApply_Click();
    EXPECT_EQ(d.Module(1).Title, "Start menu");
    EXPECT_EQ(S(main->windowTitle()), "Start menu");
    EXPECT_EQ(S(main->txtModTitle->text()), "Start menu");
    EXPECT_EQ(S(d.Doc()->Box(1)->DoBoxTitle->text()), "Start menu");
    EXPECT_EQ(d.main->store.Hvs(d.Doc()->iAssociatedHvs).StartModule, "Start menu");
    EXPECT_EQ(d.Module(2).PathBlock,
              "on {timeout 5} goto [Start menu]\r\non {2} gosub [Start menu] return [Again]\r\n");
    EXPECT_EQ(again->frmPaths->PathText(), d.Module(2).PathBlock);
    EXPECT_TRUE(again->cmdApply->isEnabled());
    EXPECT_GE(again->frmPaths->cmbDest->findText("Start menu"), 0);
    EXPECT_EQ(again->frmPaths->cmbDest->findText("Main"), -1);
    EXPECT_GE(again->frmPaths->cmbDest->findText("PLAY ACTION - Pause"), 0);
    EXPECT_FALSE(main->cmdApply->isEnabled());
    // A title that differs only in case renames; an empty title keeps the old one.
    main->txtModTitle->setText("START MENU");
    main->cmdApply_Click();
    EXPECT_EQ(d.Module(2).PathBlock.find("[START MENU]"), std::string("on {timeout 5} goto ").size());
    main->txtModTitle->setText("   ");
    main->cmdApply_Click();
    EXPECT_EQ(d.Module(1).Title, "START MENU");
    EXPECT_EQ(S(main->txtModTitle->text()), "START MENU");
    // A rename in the box itself reaches the open dialog: its next Apply
    // does not bring the old title back.
    d.Doc()->Box(1)->DoBoxTitle->setText("Top");
    d.Doc()->DoBoxTitle_LostFocus(1);
    EXPECT_EQ(S(main->txtModTitle->text()), "Top");
    main->cmdApply_Click();
    EXPECT_EQ(d.Module(1).Title, "Top");
    EXPECT_NE(again->frmPaths->PathText().find("[Top]"), std::string::npos);
}

TEST(DesignerModuleDialogFrame, SoundButtonsStartPrograms) {
    Designer d;
    d.Open(kMenu);
    auto* play = d.Dialog<designer::frmDbiPlay>(1);
    {
        hvtesting::ScriptedDialogs dialogs(
            {DialogAnswer::Button(hvcommon::vbOK), DialogAnswer::Button(hvcommon::vbOK)});
        designer::cmdPlayStart_Click(play, "");
        designer::cmdPlayStart_Click(play, "missing.wav");
        ASSERT_EQ(dialogs.Asked().size(), 2u);
        EXPECT_EQ(dialogs.Asked()[0].prompt, "No sound file specified");
        EXPECT_EQ(dialogs.Asked()[1].prompt, "Sound file: missing.wav\r\nCould not be found");
    }
    EXPECT_TRUE(d.started.empty());
    d.main->findProgram = [](const std::vector<std::string>&) { return std::string("/usr/bin/aplay"); };
    // A file in the script's voice folder is found by its name.
    d.folder.WriteFile("Scripts\\voice\\hi.wav", "RIFF");
    designer::cmdPlayStart_Click(play, "hi.wav");
    ASSERT_EQ(d.started.size(), 1u);
    EXPECT_NE(d.started[0].back().find("voice/hi.wav"), std::string::npos);
    // The recorder gets the file name as one argument, whatever it holds.
    d.started.clear();
    designer::RecordSoundFile(play, "");
    ASSERT_EQ(d.started.size(), 1u);
    EXPECT_EQ(d.started[0], std::vector<std::string>{"SNDREC32.EXE"});
}

// The preview: the file where it is looked for, played by the first player
// installed; what it says when it cannot play.
TEST(DesignerModuleDialogFrame, PreviewFindsTheFileAndThePlayer) {
    Designer d;
    d.Open(kMenu);
    auto* play = d.Dialog<designer::frmDbiPlay>(1);
    d.folder.WriteFile("Scripts\\voice\\hi.wav", "RIFF");
    d.folder.WriteFile("Scripts\\sub\\deep\\low.wav", "RIFF");
    d.folder.WriteFile("Scripts\\top.wav", "RIFF");
    struct Case {
        std::string file;
        std::vector<std::string> installed; // what the player lookup finds, in order
        const char* message; // "" when it plays
        std::vector<std::string> argv; // the player's command, the file's tail only
    } cases[] = {
        {"hi.wav", {"/usr/bin/paplay", "/usr/bin/aplay"}, "", {"/usr/bin/paplay", "voice/hi.wav"}},
        {"x\\top.wav", {"/usr/bin/aplay"}, "", {"/usr/bin/aplay", "-q", "Scripts/top.wav"}},
        // The third place: the text as typed below the script's folder.
        {"sub\\deep\\low.wav", {"/usr/bin/aplay"}, "", {"/usr/bin/aplay", "-q", "sub/deep/low.wav"}},
        {"hi.wav", {}, "Sound file: hi.wav\r\nCould not be played: no sound player (paplay or aplay) is installed", {}},
        {"what?.wav", {"/usr/bin/aplay"}, "Invalid Filename", {}},
        {"a|b.wav", {"/usr/bin/aplay"}, "Invalid Filename", {}},
        {std::string(300, 'n') + ".wav", {"/usr/bin/aplay"}, "Invalid Filename", {}},
    };
    for (const Case& c : cases) {
        d.started.clear();
        const std::vector<std::string> installed = c.installed;
        d.main->findProgram = [&installed](const std::vector<std::string>& names) {
            EXPECT_EQ(names, (std::vector<std::string>{"paplay", "aplay"}));
            return installed.empty() ? std::string() : installed.front();
        };
        hvtesting::ScriptedDialogs dialogs(*c.message ? std::vector{DialogAnswer::Button(hvcommon::vbOK)}
                                                      : std::vector<DialogAnswer>{});
        designer::cmdPlayStart_Click(play, c.file);
        if (*c.message) {
            ASSERT_EQ(dialogs.Asked().size(), 1u) << c.file;
            EXPECT_EQ(dialogs.Asked()[0].prompt, c.message);
            EXPECT_TRUE(d.started.empty()) << c.file;
            continue;
        }
        EXPECT_TRUE(dialogs.Asked().empty()) << c.file;
        ASSERT_EQ(d.started.size(), 1u) << c.file;
        const std::vector<std::string>& argv = d.started[0];
        ASSERT_EQ(argv.size(), c.argv.size()) << c.file;
        for (std::size_t i = 0; i + 1 < argv.size(); ++i) EXPECT_EQ(argv[i], c.argv[i]) << c.file;
        const std::string& tail = c.argv.back();
        EXPECT_EQ(argv.back().substr(argv.back().size() - tail.size()), tail) << c.file;
    }
}

// The player lookup on PATH: the first name that is an executable file, in
// the order of the names, not of the folders.
TEST(DesignerModuleDialogFrame, TheFirstProgramOnThePath) {
    hvtesting::TempProgramFolder folder;
    const std::string one = folder.Path("one"), two = folder.Path("two");
    for (const std::string& f :
         {folder.WriteFile("one\\aplay", "#!/bin/sh\n"), folder.WriteFile("two\\paplay", "#!/bin/sh\n"),
          folder.WriteFile("one\\paplay", "not executable\n")})
        ASSERT_FALSE(f.empty());
    ::chmod((one + "/aplay").c_str(), 0755);
    ::chmod((two + "/paplay").c_str(), 0755);
    ::chmod((one + "/paplay").c_str(), 0644);
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    ::setenv("PATH", (one + ":" + two).c_str(), 1);
    const std::string both = designer::FirstProgramOnPath({"paplay", "aplay"});
    const std::string onlyA = designer::FirstProgramOnPath({"aplay"});
    const std::string none = designer::FirstProgramOnPath({"sox"});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(both, two + "/paplay");
    EXPECT_EQ(onlyA, one + "/aplay");
    EXPECT_EQ(none, "");
}

// A new recording: the file is made from the program folder's empty sound,
// then the editor opens it; when it cannot be made, the editor does not start.
TEST(DesignerModuleDialogFrame, ANewRecordingStartsFromTheSeedFile) {
    Designer d;
    d.Open(kMenu);
    auto* play = d.Dialog<designer::frmDbiPlay>(1);
    d.main->settings.SetIniString("PlayRecordConfig", "RecEditor", "audacity --quiet");
    const std::string target = d.folder.Path("Scripts\\new.wav");
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
        designer::RecordSoundFile(play, target);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].prompt.rfind("Sound file: " + target + "\r\nCould not be created from ", 0), 0u)
            << dialogs.Asked()[0].prompt;
        EXPECT_TRUE(d.started.empty()) << "no editor on a file that is not there";
    }
    const std::string seed = "RIFF seed";
    d.folder.WriteFile("system\\8pcm16m.wav", seed, hvtesting::LineEnds::AsGiven);
    designer::RecordSoundFile(play, target);
    ASSERT_EQ(d.started.size(), 1u);
    EXPECT_EQ(d.started[0], (std::vector<std::string>{"audacity", "--quiet", hvcommon::ToFsPath(target)}));
    std::ifstream in(hvcommon::ToFsPath(target), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), seed);
    // A name no file may have is refused before anything is made or started.
    d.started.clear();
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbOK)});
    designer::RecordSoundFile(play, d.folder.Path("Scripts\\a*b.wav"));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].prompt, "Invalid Filename");
    EXPECT_TRUE(d.started.empty());
}

// The seed of a new recording is made with the build: 8 kHz, 16-bit, mono.
TEST(DesignerModuleDialogFrame, TheBuildShipsTheSeedOfANewRecording) {
    std::ifstream in(std::string(HV_BIN_DIR_PATH) + "/system/8pcm16m.wav", std::ios::binary);
    ASSERT_TRUE(in) << "system/8pcm16m.wav is not in the program folder";
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 44u);
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
            static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1u); // PCM
    EXPECT_EQ(u16(22), 1u); // mono
    EXPECT_EQ(u32(24), 8000u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32(40), bytes.size() - 44);
    EXPECT_GT(u32(40), 0u);
}

TEST(DesignerRecordDialog, FileAndBeep) {
    Designer d;
    d.Open(kMenu);
    auto* rec = d.Dialog<designer::frmDbiRec>(3);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(S(rec->txtSoundFile->text()), "a.wav");
    EXPECT_EQ(rec->cmbPlayBeep->currentIndex(), 0);
    EXPECT_EQ(d.Module(3).PlayTone, -1);
    // The record actions lead the play actions among the destinations.
    EXPECT_GE(rec->frmPaths->cmbDest->findText("RECORD ACTION - Pause"), 0);
    EXPECT_GE(rec->frmPaths->cmbDest->findText("PLAY ACTION - Jump Back"), 0);
    {
        // A cancelled save dialog leaves the box and Apply as they were.
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        rec->cmdSoundFileSelect_Click();
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].kind, hvcommon::DialogKind::FileSave);
        EXPECT_EQ(S(rec->txtSoundFile->text()), "a.wav");
        EXPECT_FALSE(rec->cmdApply->isEnabled());
    }
    // Choosing no beep asks on closing; an empty file name is stored as such.
    rec->cmbPlayBeep->setCurrentIndex(1);
    emit rec->cmbPlayBeep->activated(1);
    rec->txtSoundFile->clear();
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbYes)});
    rec->close();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].prompt, "Save changes to the module?");
    EXPECT_EQ(d.Module(3).PlayTone, 0);
    EXPECT_EQ(d.Module(3).RecFile, "");
}

TEST(DesignerSayNumbersDialog, TypesFromTheLibrary) {
    // The blocks: names from the 9th character, the later of two equal names
    // wins, a "'###" line anywhere opens a block of five lines.
    const std::string library = "x = 1\r\n'###\r\n'Type:  Digits\r\n'\r\n'Type:  one by one\r\n'\r\nsub a\r\n"
                                "'###\r\n'Type:  Amount - Dollars\r\n'\r\n'Type:  money\r\n'\r\n'###\r\n"
                                "'###\r\n'Type:  Digits\r\n'\r\n'Type:  again\r\n'\r\n'\r\n";
    const auto types = designer::SayNumberTypes(library);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], (std::pair<std::string, std::string>{"Digits", "one by one"}));
    EXPECT_EQ(types[1].first, "Amount - Dollars");
    EXPECT_EQ(types[2].second, "again");
    EXPECT_TRUE(designer::SayNumberTypes("no blocks\r\n").empty());

    struct Case {
        const char* stored;
        const char* selected;
        const char* label;
    };
    for (const Case& c : {Case{"", "Digits", "again"}, Case{"Amount Dollars", "Amount - Dollars", "money"},
                          Case{"Amount - Dollars", "Amount - Dollars", "money"}}) {
        Designer d;
        d.folder.WriteFile("system\\vbs\\lib_num2wav.vbs", library, hvtesting::LineEnds::AsGiven);
        d.Open("Version=5.0\r\nDefaultModuleDisplayHeight=\r\nStartModule=Say\r\nRunAtHangup=\r\n"
               "StartWithoutAnswer=0\r\nCtmAsiName=\r\n\r\n[Say]\r\nType=Say Numbers\r\nDispSize=69\r\nTxt=\r\n"
               "PlayFile1=before.wav\r\nPlayFile2=RV1\r\nPlayFile3=after.wav\r\nReplay=1,2\r\nSayNbrType=" +
               std::string(c.stored) + "\r\n\r\nPosition=10,10\r\n");
        auto* say = d.Dialog<designer::frmDbiSayNbrs>(1);
        ASSERT_NE(say, nullptr);
        EXPECT_EQ(S(say->txtSoundFile1->text()), "before.wav");
        EXPECT_EQ(S(say->txtSoundFile2->text()), "RV1");
        EXPECT_EQ(S(say->txtSoundFile3->text()), "after.wav");
        EXPECT_EQ(say->cmbSayNbrType->count(), 3);
        EXPECT_EQ(S(say->cmbSayNbrType->currentText()), c.selected) << c.stored;
        EXPECT_EQ(S(say->lblNumber->text()), c.label) << c.stored;
        EXPECT_EQ(d.Module(1).SayNbrType, c.selected);
        EXPECT_FALSE(say->cmdApply->isEnabled());
        say->cmbSayNbrType->setCurrentIndex(0);
        EXPECT_EQ(S(say->lblNumber->text()), "one by one");
        EXPECT_TRUE(say->cmdApply->isEnabled());
        say->txtReplayCount->setText("35");
        say->txtSoundFile3->setText("end.wav");
        say->cmdOK_Click();
        EXPECT_EQ(d.Module(1).SayNbrType, "Digits");
        EXPECT_EQ(d.Module(1).ReplayCount, 20);
        EXPECT_EQ(d.Module(1).strPlayFile[3], "end.wav");
        EXPECT_EQ(d.Module(1).strPlayFile[2], "RV1");
    }
    // Without the library no type is offered and an empty type is stored.
    Designer d;
    d.Open("Version=5.0\r\nDefaultModuleDisplayHeight=\r\nStartModule=Say\r\nRunAtHangup=\r\n"
           "StartWithoutAnswer=0\r\nCtmAsiName=\r\n\r\n[Say]\r\nType=Say Numbers\r\nDispSize=69\r\nTxt=\r\n"
           "Replay=1,2\r\nSayNbrType=Digits\r\n\r\nPosition=10,10\r\n");
    auto* say = d.Dialog<designer::frmDbiSayNbrs>(1);
    EXPECT_EQ(say->cmbSayNbrType->count(), 0);
    EXPECT_EQ(S(say->lblNumber->text()), "&Number to say :");
    EXPECT_EQ(d.Module(1).SayNbrType, "");
}

std::string GetNumbersScript(const std::string& keys) {
    return "Version=5.0\r\nDefaultModuleDisplayHeight=\r\nStartModule=Ask\r\nRunAtHangup=\r\n"
           "StartWithoutAnswer=0\r\nCtmAsiName=\r\n\r\n[Ask]\r\nType=Get Numbers\r\nDispSize=69\r\nTxt=\r\n"
           "PlayFile1=ask.wav\r\nPlayFile3=after.wav\r\nReplay=2,5\r\n" +
        keys + "on {success} goto [Ask]\r\nPosition=10,10\r\n";
}

TEST(DesignerGetNumbersDialog, LengthsConfirmAndScript) {
    Designer d;
    d.Open(GetNumbersScript("GetNbrLen_Min=250\r\nGetNbrLen_Max=4\r\nConfirm=ON\r\nVbScript=\r\n\r\n\r\n"
                            "  x = 1\r\ny = 2\r\nVbsHoldPlay=\r\n"));
    auto* get = d.Dialog<designer::frmDbiGetNbrs>(1);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(S(get->txtSoundFile[1]->text()), "ask.wav");
    EXPECT_EQ(S(get->txtSoundFile[3]->text()), "after.wav");
    EXPECT_TRUE(get->chkNbrConfirm->isChecked());
    EXPECT_EQ(get->tbsOptions->count(), 4);
    EXPECT_EQ(get->frmPaths->cmbTrig->count(), 5);
    // Opened: the stored minimum above 100 held to 100, then to the maximum;
    // blank lines at the script's start gone.
    const auto& m = d.Module(1);
    EXPECT_EQ(m.GetNbrLen_Min, "4");
    EXPECT_EQ(m.GetNbrLen_Max, "4");
    EXPECT_EQ(m.Confirm, -1);
    EXPECT_EQ(m.VbScript, "x = 1\r\ny = 2\r\n"); // line breaks at its end stay
    EXPECT_FALSE(get->cmdApply->isEnabled());

    struct Case {
        const char* min;
        const char* max;
        const char* storedMin;
        const char* storedMax;
    };
    for (const Case& c : {Case{"7", "5", "5", "5"}, Case{"5", "0", "0", "0"}, Case{"RV1", "3", "RV1", "3"},
                          Case{"9", "RV2", "9", "RV2"}, Case{"2", "8", "2", "8"}}) {
        get->txtNbrLenMin->setText(c.min);
        get->txtNbrLenMax->setText(c.max);
        get->cmdApply_Click();
        EXPECT_EQ(m.GetNbrLen_Min, c.storedMin) << c.min << " " << c.max;
        EXPECT_EQ(m.GetNbrLen_Max, c.storedMax) << c.min << " " << c.max;
        EXPECT_EQ(S(get->txtNbrLenMin->text()), c.storedMin);
    }
    for (const auto& [typed, shown] : {std::pair{"150", "100"}, {"abc", "0"}}) {
        get->txtNbrLenMax->setText(typed);
        emit get->txtNbrLenMax->editingFinished();
        EXPECT_EQ(S(get->txtNbrLenMax->text()), shown);
    }
    // The caret's line, and a script loaded from a file (cut at 60000
    // characters); a cancelled file dialog changes nothing.
    get->txtVbScript->setPlainText("a\nb\nc");
    QTextCursor cursor = get->txtVbScript->textCursor();
    cursor.movePosition(QTextCursor::End);
    get->txtVbScript->setTextCursor(cursor);
    EXPECT_EQ(S(get->lblLineCount->text()), "3");
    get->cmdApply_Click();
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        get->cmdLoadVbs_Click();
        EXPECT_EQ(S(get->txtVbScript->toPlainText()), "a\nb\nc");
        EXPECT_FALSE(get->cmdApply->isEnabled());
    }
    const std::string big = d.folder.WriteFile("big.vbs", std::string(70000, 'x'), hvtesting::LineEnds::AsGiven);
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text(big)});
    get->cmdLoadVbs_Click();
    EXPECT_EQ(get->txtVbScript->toPlainText().size(), 60000);
    EXPECT_TRUE(get->cmdApply->isEnabled());
    get->chkNbrConfirm->click();
    get->cmdOK_Click();
    EXPECT_EQ(m.Confirm, 0);
    EXPECT_EQ(m.VbScript.size(), 60000u);
}

std::string OneModule(const std::string& type, const std::string& keys = "") {
    return "Version=5.0\r\nDefaultModuleDisplayHeight=\r\nStartModule=M\r\nRunAtHangup=\r\nStartWithoutAnswer=0\r\n"
           "CtmAsiName=\r\n\r\n[M]\r\nType=" +
        type + "\r\nDispSize=69\r\nTxt=\r\n" + keys + "\r\nPosition=10,10\r\n";
}

TEST(DesignerTimeSwitchDialog, ModesDaysAndDates) {
    // 1 March 2026 08:30 and 31 December 2099 23:59 as day numbers.
    const double start = designer::DayNumberOfDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
    const double end = designer::DayNumberOfDateTime(QDateTime(QDate(2099, 12, 31), QTime(23, 59)));
    EXPECT_EQ(designer::DateTimeOfDayNumber(start), QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
    EXPECT_DOUBLE_EQ(designer::DayNumberOfDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    struct Case {
        int storedType;
        const char* days;
        const char* toTest;
        int type;
        const char* storedDays;
    };
    for (const Case& c : {Case{1, "MoTuWeThFrSaSu", "", 1, "MoTuWeThFrSaSu"}, Case{2, "Fr, Mo", "  RV1 ", 1, "MoFr"},
                          Case{0, "sa", "   ", 0, ""}}) {
        Designer d;
        d.Open(OneModule("Time Switch"));
        auto& m = d.Module(1);
        m.iTimeSwitch_Type = static_cast<std::int16_t>(c.storedType);
        m.sTimeSwitch_DaysSelected = c.days;
        m.sTimeSwitch_DateTimeToTest = c.toTest;
        m.dTimeSwitch_DateStart = start;
        m.dTimeSwitch_DateEnd = end;
        auto* ts = d.Dialog<designer::frmDbiTimeSwitch>(1);
        ASSERT_NE(ts, nullptr);
        EXPECT_EQ(ts->optSwitchType[1]->isChecked(), c.type == 1);
        EXPECT_EQ(ts->dtp[0]->isEnabled(), c.type == 0);
        EXPECT_EQ(ts->dtp[2]->isEnabled(), c.type == 1);
        EXPECT_EQ(ts->chkDay[7]->isEnabled(), c.type == 1);
        EXPECT_EQ(S(ts->dtp[2]->text()), "8:30 AM");
        EXPECT_EQ(m.iTimeSwitch_Type, c.type);
        EXPECT_EQ(m.sTimeSwitch_DaysSelected, c.storedDays) << c.days;
        EXPECT_EQ(m.sTimeSwitch_DateTimeToTest, Trim(c.toTest));
        EXPECT_EQ(m.dTimeSwitch_DateStart, start); // untouched pickers give the stored values back exactly
        EXPECT_EQ(m.dTimeSwitch_DateEnd, end);
        EXPECT_FALSE(ts->cmdApply->isEnabled());
        EXPECT_EQ(ts->frmPaths->cmbTrig->itemText(2).toStdString(), "Insert Result Here");
    }
    // In clock-time mode a changed time keeps the stored date; mode 0 then
    // stores the date window as it was.
    Designer d;
    d.Open(OneModule("Time Switch"));
    auto& m = d.Module(1);
    m.iTimeSwitch_Type = 1;
    m.dTimeSwitch_DateStart = start;
    m.dTimeSwitch_DateEnd = end;
    auto* ts = d.Dialog<designer::frmDbiTimeSwitch>(1);
    ts->dtp[2]->setTime(QTime(9, 15));
    for (std::size_t i = 1; i <= 7; ++i) ts->chkDay[i]->setChecked(false);
    EXPECT_TRUE(ts->cmdApply->isEnabled());
    ts->cmdApply_Click();
    EXPECT_EQ(designer::DateTimeOfDayNumber(m.dTimeSwitch_DateStart), QDateTime(QDate(2026, 3, 1), QTime(9, 15)));
    EXPECT_EQ(m.sTimeSwitch_DaysSelected, "");
    ts->optSwitchType_Click(0);
    ts->cmdOK_Click();
    EXPECT_EQ(m.iTimeSwitch_Type, 0);
    EXPECT_EQ(m.dTimeSwitch_DateStart, start);
    EXPECT_EQ(m.dTimeSwitch_DateEnd, end);
}

TEST(DesignerEvaluateDialog, ExpressionOnOneLine) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    const Case cases[] = {
        {"1 +\n2", "1 +2"},
        {"  a = b  ", "  a = b  "},
        {"\n\n", ""},
        {"x\n" + std::string(30005, 'y'), "x" + std::string(30000, 'y')},
    };
    for (const Case& c : cases) {
        Designer d;
        d.Open(OneModule("Evaluate", "Expression=old\r\nExprNewRV=r\r\nExprStoreRV=1\r\nExprStoreInGlobalRV=0\r\n"));
        auto* ev = d.Dialog<designer::frmDbiEvalExpr>(1);
        ASSERT_NE(ev, nullptr);
        EXPECT_EQ(S(ev->txtSoundFile->toPlainText()), "old");
        EXPECT_TRUE(ev->chkStoreRVinLog->isChecked());
        EXPECT_FALSE(ev->chkStoreRVinGlobal->isChecked());
        EXPECT_EQ(ev->frmPaths->cmbTrig->count(), 3);
        ev->txtSoundFile->setPlainText(QString::fromStdString(c.typed));
        ev->txtNewRV->setText("  total ");
        ev->chkStoreRVinGlobal->click();
        ev->cmdOK_Click();
        const auto& m = d.Module(1);
        EXPECT_EQ(m.strPlayFile[1], c.stored) << c.typed.substr(0, 10);
        EXPECT_EQ(m.ExprNewRV, "total");
        EXPECT_EQ(m.ExprStoreRV, 1);
        EXPECT_EQ(m.ExprStoreInGlobalRV, 1);
    }
    // A flag ticked alone asks before it is lost.
    Designer d;
    d.Open(OneModule("Evaluate"));
    auto* ev = d.Dialog<designer::frmDbiEvalExpr>(1);
    ev->chkStoreRVinLog->click();
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Button(hvcommon::vbYes)});
    ev->cmdCancel_Click();
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(d.Module(1).ExprStoreRV, 1);
}

TEST(DesignerRunProgramDialog, ListsClampedAndBoxesKept) {
    struct Case {
        int mode, wait;
        int shownMode, shownWait;
    };
    for (const Case& c : {Case{1, 1, 1, 1}, Case{7, -3, 5, 0}, Case{-1, 2, -1, 2}, Case{4, 9, 4, 2}}) {
        Designer d;
        d.Open(OneModule("Run Program", "ProgramToRun=\r\nRunHoldPlay=\r\nRunMode=1\r\nRunWait=1\r\n"));
        auto& m = d.Module(1);
        m.RunMode = static_cast<std::int16_t>(c.mode);
        m.RunWait = static_cast<std::int16_t>(c.wait);
        auto* run = d.Dialog<designer::frmDbiRun>(1);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->cmbRunMode->currentIndex(), c.shownMode) << c.mode;
        EXPECT_EQ(run->cmbRunWait->currentIndex(), c.shownWait) << c.wait;
        EXPECT_EQ(m.RunMode, c.shownMode);
        EXPECT_EQ(m.RunWait, c.shownWait);
    }
    Designer d;
    d.Open(OneModule("Run Program", "ProgramToRun=a\r\nRunHoldPlay=hold.wav\r\nRunMode=1\r\nRunWait=1\r\n"));
    auto* run = d.Dialog<designer::frmDbiRun>(1);
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        run->cmdSoundFileSelect_Click(0);
        EXPECT_EQ(S(run->txtSoundFile[0]->text()), "a");
    }
    run->txtSoundFile[0]->setText(" /usr/bin/report  --day \"1 2\" ");
    run->cmbRunWait->setCurrentIndex(0);
    emit run->cmbRunWait->activated(0);
    EXPECT_TRUE(run->cmdApply->isEnabled());
    run->cmdOK_Click();
    EXPECT_EQ(d.Module(1).strPlayFile[1], " /usr/bin/report  --day \"1 2\" ");
    EXPECT_EQ(d.Module(1).strPlayFile[2], "hold.wav");
    EXPECT_EQ(d.Module(1).RunWait, 0);
}

TEST(DesignerDdeDialog, TypeWordAndLabel) {
    struct Case {
        const char* stored;
        bool execute;
        const char* label;
        const char* written;
    };
    for (const Case& c : {Case{"execute", true, "&Command :", "Execute"}, Case{"", false, "&Data :", "Poke"},
                          Case{"Other", false, "&Data :", "Poke"}}) {
        Designer d;
        d.Open(OneModule("DDE",
                         std::string("strDdeType=") + c.stored +
                             "\r\nstrDdeLinkTopic= topic \r\nstrDdeLinkItem=item\r\nstrDdeCommand=cmd\r\n"));
        auto* dde = d.Dialog<designer::frmDbiDde>(1);
        ASSERT_NE(dde, nullptr);
        EXPECT_EQ(dde->optDdeType[0]->isChecked(), c.execute) << c.stored;
        EXPECT_EQ(S(dde->lblCommand->text()), c.label);
        EXPECT_EQ(d.Module(1).strDdeType, c.written);
        EXPECT_EQ(S(dde->txtSoundFile[0]->text()), "topic");
        // Switching changes the label only, and counts as a change.
        dde->optDdeType[c.execute ? 1 : 0]->click();
        EXPECT_EQ(S(dde->lblCommand->text()), c.execute ? "&Data :" : "&Command :");
        EXPECT_EQ(S(dde->txtSoundFile[2]->text()), "cmd");
        EXPECT_TRUE(dde->cmdApply->isEnabled());
        dde->txtSoundFile[0]->setText(" topic ");
        dde->cmdOK_Click();
        EXPECT_EQ(d.Module(1).strDdeType, c.execute ? "Poke" : "Execute");
        EXPECT_EQ(d.Module(1).strDdeLinkTopic, " topic "); // kept as typed
    }
}

TEST(DesignerDatabaseQueryDialog, SqlOnOneLineAndUserKept) {
    Designer d;
    d.Open(OneModule("Database Query", "DbDatabase=db.mdb\r\nDbUser=sa\r\nDbConnectString=c\r\nDbSql=SELECT 1\r\n"));
    auto* q = d.Dialog<designer::frmDbiDbQuery>(1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(S(q->txtDatabase->text()), "db.mdb");
    EXPECT_EQ(S(q->txtSql->toPlainText()), "SELECT 1");
    q->txtSql->setPlainText(" SELECT a\nFROM t ");
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        q->cmdDbaseSelect_Click();
        EXPECT_EQ(S(q->txtDatabase->text()), "db.mdb");
    }
    const std::string chosen = d.folder.WriteFile("data\\calls.mdb", "x");
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text(chosen)});
    q->cmdDbaseSelect_Click();
    q->txtSoundFile->setText("wait.wav");
    q->cmdOK_Click();
    const auto& m = d.Module(1);
    EXPECT_EQ(m.DbSql, " SELECT a  FROM t "); // a line break gives two blanks
    EXPECT_EQ(m.DbDatabase, chosen);
    EXPECT_EQ(m.DbUser, "sa");
    EXPECT_EQ(m.strPlayFile[1], "wait.wav");
}

TEST(DesignerDialAndConferenceDialog, TrimmedTextsAndDefaultTime) {
    Designer d;
    d.Open(OneModule("Dial and Conference"));
    auto& m = d.Module(1);
    m.sDncPlayWhileConnecting = "hold.wav";
    auto* dial = d.Dialog<designer::frmDbiDialAndConferece>(1);
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(S(dial->txtMaxTime->text()), "60");
    EXPECT_EQ(m.sDncMaxConnectTime, "60");
    EXPECT_EQ(dial->frmPaths->cmbTrig->count(), 7);
    {
        // A cancelled file choice keeps the box.
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        dial->SelectSound(dial->txtHoldMsg);
        EXPECT_EQ(S(dial->txtHoldMsg->text()), "hold.wav");
    }
    dial->txtPhone->setText(" 555 1234 ");
    dial->txtTimeWarningPlayAt->setText(" -5 ");
    dial->txtMaxTime->setText("soon");
    dial->cmdOK_Click();
    EXPECT_EQ(m.sDncPhoneNumber, "555 1234");
    EXPECT_EQ(m.sDncTimeWarningPlayAt, "-5");
    EXPECT_EQ(m.sDncMaxConnectTime, "soon");
}

TEST(DesignerVbScriptDialog, ScriptWaitAndHoldSound) {
    struct Case {
        int wait;
        int shown;
        int stored;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{-2, 0, 0}, Case{5, -1, -1}}) {
        Designer d;
        d.Open(OneModule("Run VB Script",
                         "VbsFileToRun=keep.vbs\r\nVbsWait=1\r\nVbScript=\r\n\r\n  a = 1\r\n"
                         "VbsHoldPlay= hold.wav \r\n"));
        auto& m = d.Module(1);
        m.RunWait = static_cast<std::int16_t>(c.wait);
        auto* vb = d.Dialog<designer::frmDbiVbScript>(1);
        ASSERT_NE(vb, nullptr);
        EXPECT_EQ(vb->cmbRunWait->currentIndex(), c.shown) << c.wait;
        EXPECT_EQ(m.RunWait, c.stored);
        EXPECT_EQ(S(vb->txtVbScript->toPlainText()).substr(0, 5), "a = 1");
        EXPECT_EQ(m.VbsHoldPlay, "hold.wav");
        EXPECT_EQ(m.strPlayFile[3], "keep.vbs");
    }
    Designer d;
    d.Open(OneModule("Run VB Script"));
    auto* vb = d.Dialog<designer::frmDbiVbScript>(1);
    vb->txtVbScript->setPlainText("x = 1\n");
    vb->cmbRunWait->setCurrentIndex(2);
    emit vb->cmbRunWait->activated(2);
    const std::string file = d.folder.WriteFile("s.vbs", "", hvtesting::LineEnds::AsGiven);
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Text(file)});
        vb->cmdLoadVbs_Click();
        EXPECT_EQ(S(vb->txtVbScript->toPlainText()), ""); // an empty file empties the box
    }
    vb->txtVbScript->setPlainText("x = 1\n");
    vb->cmdOK_Click();
    EXPECT_EQ(d.Module(1).VbScript, "x = 1\r\n"); // a trailing line break stays
    EXPECT_EQ(d.Module(1).RunWait, 2);
}

TEST(DesignerTransferDialog, TypesEnableTheirControls) {
    struct Case {
        int stored;
        int selected;
        bool dialOut, announce;
    };
    for (const Case& c : {Case{0, 11, false, false}, Case{32, 32, true, true}, Case{31, 31, true, false},
                          Case{12, 12, false, true}, Case{21, 21, false, false}, Case{44, 11, false, false}}) {
        Designer d;
        d.Open(OneModule("Transfer Call"));
        auto& m = d.Module(1);
        m.iXferType = static_cast<std::int16_t>(c.stored);
        m.iXferBridgeCallsWhen = 7;
        auto* x = d.Dialog<designer::frmDbiXfer>(1);
        ASSERT_NE(x, nullptr);
        EXPECT_TRUE(x->optXferType[c.selected]->isChecked()) << c.stored;
        EXPECT_EQ(x->txtLineSelect->isEnabled(), c.dialOut) << c.stored;
        EXPECT_EQ(x->cmbDialAndConfCallProgressOption->isEnabled(), c.dialOut);
        EXPECT_EQ(x->txtAnnounceMessage->isEnabled(), c.announce) << c.stored;
        EXPECT_TRUE(x->txtSoundFile->isEnabled());
        EXPECT_TRUE(x->tbsOptions->isTabEnabled(1));
        EXPECT_EQ(m.iXferType, c.selected);
        EXPECT_EQ(m.iXferBridgeCallsWhen, -1);
        EXPECT_FALSE(x->cmdApply->isEnabled());
    }
    // A hook-flash type keeps the dial-out fields; the options go on one line.
    Designer d;
    d.Open(OneModule("Transfer Call"));
    auto& m = d.Module(1);
    m.iXferType = 32;
    auto* x = d.Dialog<designer::frmDbiXfer>(1);
    x->txtLineSelect->setText("1-4");
    x->cmbDialAndConfCallProgressOption->setCurrentIndex(4);
    x->txtDialOptions->setPlainText("a=1\nb=2");
    x->txtAnnounceMessage->setText("ask.wav");
    x->optXferType[11]->click();
    x->txtSoundFile->setText("201");
    x->cmdOK_Click();
    EXPECT_EQ(m.iXferType, 11);
    EXPECT_EQ(m.sXfer2ndLegLinesListFile, "1-4");
    EXPECT_EQ(m.iXferBridgeCallsWhen, 4);
    EXPECT_EQ(m.strPlayFile[4], "a=1b=2");
    EXPECT_EQ(m.strPlayFile[3], "ask.wav");
    EXPECT_EQ(m.strPlayFile[1], "201");
}

TEST(DesignerSendEmailDialog, MethodsNumbersAndTexts) {
    Designer d;
    d.Open(OneModule("Send Email",
                     "strEmailSendMethod_1=mapi\r\niEmailSmtpUseAuth_1=1\r\nlEmailSendRetries=3\r\n"
                     "lEmailRetriesDelay=10\r\nlEmailSmtpPort_1=0\r\nlEmailSmtpPort_2=25\r\n"));
    auto* e = d.Dialog<designer::frmDbiEmail>(1);
    ASSERT_NE(e, nullptr);
    auto& m = d.Module(1);
    // Method 1 on MAPI with authentication: server off, login on.
    EXPECT_TRUE(e->optEmailMechanism[0]->isChecked());
    EXPECT_FALSE(e->txtSmtpServer[1]->isEnabled());
    EXPECT_TRUE(e->txtSmtpLogin[1]->isEnabled());
    EXPECT_TRUE(e->optEmailMechanism[3]->isChecked());
    EXPECT_FALSE(e->txtSmtpLogin[2]->isEnabled()); // SMTP, its check box unticked
    EXPECT_EQ(S(e->txtSmtpPort[1]->text()), "");
    EXPECT_EQ(S(e->txtSmtpPort[2]->text()), "25");
    EXPECT_EQ(e->txtSmtpPassword[1]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(m.strEmailSendMethod_1, "MAPI");
    EXPECT_EQ(m.strEmailSendMethod_2, "SMTP");
    struct Case {
        const char* typed;
        int retries;
    };
    for (const Case& c : {Case{"2.5", 2}, Case{"3.5", 4}, Case{"-1", -1}, Case{"", -1}, Case{"many", -1}}) {
        e->txtSendRetries->setText(c.typed);
        e->cmdApply_Click();
        EXPECT_EQ(m.lEmailSendRetries, c.retries) << c.typed;
    }
    for (const auto& [typed, port] : {std::pair{"", 0}, {"587", 587}, {"x", 587}, {" 0 ", 0}}) {
        e->txtSmtpPort[2]->setText(typed);
        e->cmdApply_Click();
        EXPECT_EQ(m.lEmailSmtpPort_2, port) << typed;
    }
    // Choosing a method afterwards: method 1's login follows its check box
    // on SMTP and is off on MAPI; method 2's is on with SMTP and follows its
    // check box on MAPI; each method's labels follow the method.
    struct Choice {
        int option;
        bool checked; // the method's authentication box
        bool login, labels;
    };
    for (const Choice& c :
         {Choice{1, false, false, true}, Choice{1, true, true, true}, Choice{0, true, false, false},
          Choice{3, false, true, true}, Choice{2, true, true, false}, Choice{2, false, false, false}}) {
        const std::size_t k = c.option < 2 ? 1 : 2;
        e->chkUseAutentication[k]->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
        e->optEmailMechanism[static_cast<std::size_t>(c.option)]->click();
        SCOPED_TRACE(c.option * 2 + c.checked);
        EXPECT_EQ(e->txtSmtpLogin[k]->isEnabled(), c.login);
        EXPECT_EQ(e->txtSmtpPassword[k]->isEnabled(), c.login);
        EXPECT_EQ(e->txtSmtpServer[k]->isEnabled(), c.option % 2 == 1);
        for (QLabel* l : e->methodLabels[k]) EXPECT_EQ(l->isEnabled(), c.labels) << S(l->text());
    }
    e->optEmailMechanism[3]->click();
    e->chkUseAutentication[2]->setCheckState(Qt::Unchecked);
    e->chkUseAutentication[2]->click();
    EXPECT_TRUE(e->txtSmtpLogin[2]->isEnabled());
    e->txtSmtpPassword[2]->setText(" secret ");
    e->txtMessage->setPlainText("  Hello\nthere\n");
    e->txtCc->setText("cc@example.org");
    e->cmdOK_Click();
    EXPECT_EQ(m.strEmailMessageText, "Hello\r\nthere\r\n");
    EXPECT_EQ(m.strEmailCC, "cc@example.org");
    EXPECT_EQ(m.iEmailSmtpUseAuth_2, 1);
    EXPECT_EQ(m.strEmailSmtpAuthPassword_2, "secret");
}

TEST(DesignerHangupDialog, OneTabCalledHangupCall) {
    Designer d;
    d.Open(OneModule("Hangup the Call"));
    auto* h = d.Dialog<designer::frmDbiHangupCall>(1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->tbsOptions->count(), 1);
    EXPECT_EQ(S(h->tbsOptions->tabText(0)), "Hangup Call");
    EXPECT_EQ(S(h->tbsOptions->tabToolTip(0)), "");
}

TEST(DesignerPagerDialog, AlwaysNumericIdAndPasswordKept) {
    Designer d;
    d.Open(OneModule("Pager Message"));
    auto& m = d.Module(1);
    m.PagerType = "RUN_PAGER_PET";
    m.PagerId = "77";
    m.PagerPassword = "pw";
    m.PagerTelNbr = "555";
    auto* p = d.Dialog<designer::frmDbiPage>(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(S(p->txtTelephone->text()), "555");
    p->cmdCancel_Click();
    EXPECT_EQ(m.PagerType, "RUN_PAGER_NUMERIC");
    EXPECT_EQ(m.PagerId, "77");
    EXPECT_EQ(m.PagerPassword, "pw");
    p = d.Dialog<designer::frmDbiPage>(1);
    p->txtMessage->setText(" 123 ");
    p->txtTelephone->clear();
    p->cmdOK_Click();
    EXPECT_EQ(m.PagerMessage, " 123 ");
    EXPECT_EQ(m.PagerTelNbr, "");
}

TEST(DesignerPhoneMessageDialog, ThreeContacts) {
    Designer d;
    d.Open(OneModule("Phone Message"));
    auto& m = d.Module(1);
    for (std::size_t i = 0; i < 6; ++i) {
        m.sDialRetry[i] = 2;
        m.sDialDelay[i] = 5;
    }
    m.sDialPhone[1] = " 555 ";
    m.sDialPhone[4] = "untouched";
    m.sDialLineOptions[0] = "opt";
    m.sDialWelc[2] = "hello.wav";
    auto* p = d.Dialog<designer::frmDbiDialout>(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(S(p->txtReplayCount[2]->text()), "2");
    EXPECT_EQ(S(p->txtPauseTime[0]->text()), "5");
    EXPECT_EQ(m.sDialPhone[1], "555"); // the opening Apply trims
    {
        hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
        p->Command1_Click(2);
        EXPECT_EQ(S(p->txtWelc[2]->text()), "hello.wav"); // a cancelled choice keeps the box
    }
    struct Case {
        const char* typed;
        int stored;
    };
    for (const Case& c :
         {Case{"0", 0}, Case{"-1", -1}, Case{" 7 ", 7}, Case{"2.5", 2}, Case{"x", 2}, Case{"40000", 2}}) {
        p->txtReplayCount[0]->setText(c.typed);
        p->cmdApply_Click();
        EXPECT_EQ(m.sDialRetry[0], c.stored) << c.typed;
        if (c.stored != 0) p->txtReplayCount[0]->setText("2");
        p->cmdApply_Click();
    }
    EXPECT_EQ(m.sDialPhone[4], "untouched");
    EXPECT_EQ(m.sDialLineOptions[0], "opt");
}

TEST(DesignerPlayDialog, EditSavedAndReadBack) {
    std::string saved;
    {
        Designer d;
        d.Open(kMenu);
        auto* play = d.Dialog<designer::frmDbiPlay>(1);
        play->txtSoundFile0->setText("menu.wav");
        play->txtSoundFile1->setPlainText("Press one\nor two");
        play->txtReplayCount->setText("1");
        play->txtPauseTime->setText("2");
        play->frmPaths->SetPathText("ON {1} GOTO [Again]\r\n[Take");
        play->txtModTitle->setText("Greeting");
        play->cmdOK_Click();
        d.main->SaveCurrentScript();
        std::ifstream in(hvcommon::ToFsPath(d.path), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        saved = ss.str();
        EXPECT_NE(saved.find("\r\n[Greeting]\r\nType=Play\r\n"), std::string::npos);
        // The Apply's path lines each end in CR LF: an empty line stands before Position.
        EXPECT_NE(saved.find("PlayFile1=menu.wav\r\nReplay=1,2\r\nstrTtsText=Press one or two\r\n"
                             "on {1} goto [Again]\r\n\r\nPosition=10,10\r\n"),
                  std::string::npos)
            << saved;
        EXPECT_NE(saved.find("StartModule=Greeting\r\n"), std::string::npos);
        EXPECT_EQ(saved.find("[Take\r\n"), std::string::npos); // typed text can start no section
        // Read back, the dialog shows what was saved.
        Designer again;
        again.Open(saved);
        auto* back = again.Dialog<designer::frmDbiPlay>(1);
        EXPECT_EQ(S(back->txtModTitle->text()), "Greeting");
        EXPECT_EQ(S(back->txtSoundFile1->toPlainText()), "Press one or two");
        EXPECT_EQ(S(back->txtReplayCount->text()), "1");
        EXPECT_EQ(S(back->frmPaths->txtPaths->toPlainText()), "on {1} goto [Again]\n");
    }
}

// F1 in the main window and a module dialog's Help button hand the manual's
// designer page, at their sections, to the desktop's opener.
TEST(DesignerHelp, F1AndADialogsHelpButtonOpenTheirSectionsOfTheManual) {
    std::vector<std::string> opened;
    hvcommon::SetHelpOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Designer d;
    d.main = std::make_unique<designer::frmMain>(); // with its own help, not the fixture's
    QAction* f1 = nullptr;
    for (QAction* a : d.main->findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(Qt::Key_F1)) f1 = a;
    ASSERT_NE(f1, nullptr);
    f1->trigger();
    d.Open(kMenu);
    auto* play = d.Dialog<designer::frmDbiPlay>(1);
    ASSERT_NE(play, nullptr);
    play->cmdHelp->click();
    hvcommon::SetHelpOpener(nullptr);

    const std::string page = "file://" + d.folder.Root() + "/help/designer.html";
    EXPECT_EQ(opened, (std::vector<std::string>{page + "#help-1501", page + "#help-2010"}));
    std::ifstream manual(std::string(HELP_PAGES) + "/designer.html");
    const std::string text((std::istreambuf_iterator<char>(manual)), std::istreambuf_iterator<char>());
    for (const char* id : {"id=\"help-1501\"", "id=\"help-2010\"", "id=\"help-1508\"", "id=\"help-1509\"",
                           "id=\"help-2090\"", "id=\"help-2150\""})
        EXPECT_NE(text.find(id), std::string::npos) << id;
}

} // namespace
