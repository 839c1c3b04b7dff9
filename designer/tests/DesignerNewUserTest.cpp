// The designer as a new user meets it: the file pickers list the programs of
// this system, every box is named by its title, every dialog offers each
// Alt+letter once, and F1 shows the manual's section even with no opener.
#include <designer/DiagramRules.h>
#include <designer/Dialogs.h>
#include <designer/ModuleDialogs.h>
#include <designer/frmDocument.h>
#include <designer/frmMain.h>

#include <hvcommon/Help.h>
#include <hvcommon/HelpWindow.h>
#include <hvcommon/HvDialogs.h>
#include <hvtesting/ScriptedDialogs.h>
#include <hvtesting/TempProgramFolder.h>
#include <hvtesting/WindowChecks.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A namespace of its own: the file joins others in one unity source.
namespace newuser {
namespace {

using hvcommon::DialogAnswer;

std::string S(const QString& s) { return s.toStdString(); }

struct Designer {
    hvtesting::TempProgramFolder folder;
    std::unique_ptr<designer::frmMain> main;
    Designer() {
        designer::ResetFileDialogFolders();
        folder.CopyStarter(); // the manual's pages among the rest
        main = std::make_unique<designer::frmMain>();
        main->startProgram = [](const std::vector<std::string>&) { return 0; };
        main->MDIForm_Load("");
    }
    designer::frmDocument* Doc() { return main->CurrentDoc(); }
    // A box of the palette's tool `tool` placed on the canvas; its number.
    std::int16_t Place(int tool, double x, double y) {
        main->asxToolbarModules_Click(tool + 1, designer::kPaletteKeys[static_cast<std::size_t>(tool)]);
        return Doc()->AddModuleBox(x, y, -1);
    }
    designer::ModuleDialog* DialogOf(std::int16_t box) {
        Doc()->DoBoxInfo_Click(box);
        for (auto& d : main->ModuleDialogForms)
            if (d && d->property("moduleIdx").toInt() == Doc()->ModuleOfBox(box))
                return qobject_cast<designer::ModuleDialog*>(d.data());
        return nullptr;
    }
};

int Tool(const std::string& key) {
    for (std::size_t i = 0; i < designer::kPaletteKeys.size(); ++i)
        if (key == designer::kPaletteKeys[i]) return static_cast<int>(i);
    ADD_FAILURE() << "no palette tool " << key;
    return 1;
}

std::string BoxName(QWidget* box) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
    return a ? S(a->text(QAccessible::Name)) : "(no interface)";
}

// The filter a picker asks its dialog for, as the seam records it.
hvcommon::FileDialogRequest AskedOf(const std::function<std::string()>& pick) {
    hvtesting::ScriptedDialogs dialogs({DialogAnswer::Cancel()});
    EXPECT_EQ(pick(), "");
    hvcommon::FileDialogRequest r;
    if (!dialogs.Asked().empty()) r.filter = dialogs.Asked()[0].filter;
    return r;
}

// Select Program (Run Program), the attachment picker (Send Email) and the
// text picker's All Files list every file of a folder in the real dialog: a
// program without an extension and a name without a dot among them.
TEST(DesignerAsANewUser, ThePickersListEveryFileAProgramWithoutExtensionIncluded) {
    Designer d;
    const std::string dir = d.folder.Path("picks");
    const std::vector<std::string> all = hvtesting::WriteMixedFiles(dir);
    struct Case {
        const char* picker;
        std::function<std::string()> pick;
        int filter;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"Select Program: Programs", [] { return designer::SelectFile_Program(""); }, 0, all},
        {"Select Program: All Files", [] { return designer::SelectFile_Program(""); }, 1, all},
        {"attachment", [] { return designer::SelectFile_Any(""); }, 0, all},
        {"text: Text Files", [] { return designer::SelectFile_Text(""); }, 0, {"report.txt"}},
        {"text: All Files", [] { return designer::SelectFile_Text(""); }, 1, all},
    };
    for (const Case& c : cases) {
        hvcommon::FileDialogRequest r = AskedOf(c.pick);
        ASSERT_FALSE(r.filter.empty()) << c.picker;
        r.initialFolder = dir;
        EXPECT_EQ(hvtesting::FileDialogList(r, c.filter, c.listed), c.listed) << c.picker;
    }
}

// A box is named by its title in the accessibility tree: placed new, renamed
// in its title box, renamed in its dialog; its type is its description.
TEST(DesignerAsANewUser, ABoxIsNamedByItsTitleWhenPlacedAndWhenRenamed) {
    Designer d;
    const std::int16_t b = d.Place(Tool("Record"), 300, 40);
    ASSERT_GT(b, 0);
    designer::ModuleBox* box = d.Doc()->Box(b);
    const std::string title = d.main->store.Hvm(d.Doc()->ModuleOfBox(b)).Title;
    EXPECT_EQ(title, "Record " + std::to_string(d.Doc()->ModuleOfBox(b)));
    EXPECT_EQ(BoxName(box), title);
    EXPECT_EQ(S(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description)), "Record module");

    box->DoBoxTitle->setText("Take message");
    d.Doc()->DoBoxTitle_LostFocus(b);
    EXPECT_EQ(d.main->store.Hvm(d.Doc()->ModuleOfBox(b)).Title, "Take message");
    EXPECT_EQ(BoxName(box), "Take message");

    designer::ModuleDialog* dialog = d.DialogOf(b);
    ASSERT_NE(dialog, nullptr);
    dialog->txtModTitle->setText("Voicemail");
    dialog->cmdApply_Click();
    EXPECT_EQ(BoxName(box), "Voicemail");
    dialog->close();
}

// Every dialog, on each of its tabs, offers each Alt+letter to one control.
TEST(DesignerAsANewUser, EveryDialogOffersEachMnemonicOnce) {
    Designer d;
    for (int tool = 1; tool < static_cast<int>(designer::kPaletteKeys.size()); ++tool) {
        const std::string type = designer::kPaletteKeys[static_cast<std::size_t>(tool)];
        const std::int16_t b = d.Place(tool, 20 + 10 * tool, 40 + 80 * tool);
        ASSERT_GT(b, 0) << type;
        QPointer<designer::ModuleDialog> dialog = d.DialogOf(b);
        ASSERT_NE(dialog, nullptr) << type;
        EXPECT_EQ(hvtesting::MnemonicClashes(*dialog), std::vector<std::string>{}) << type;
    }
    designer::frmDocProp properties(d.main.get());
    EXPECT_EQ(hvtesting::MnemonicClashes(properties), std::vector<std::string>{}) << "Script Properties";
    designer::frmPbxConfig pbx(d.main.get());
    EXPECT_EQ(hvtesting::MnemonicClashes(pbx), std::vector<std::string>{}) << "PBX Command Strings";
    designer::frmFindModule find(d.main.get());
    EXPECT_EQ(hvtesting::MnemonicClashes(find), std::vector<std::string>{}) << "Find module";
}

// With no opener for it, F1 in a module dialog shows the manual's designer
// page at that dialog's section in the designer's own help window.
TEST(DesignerAsANewUser, F1WithoutAnOpenerShowsTheSectionInTheOwnHelpWindow) {
    Designer d;
    std::vector<std::string> offered;
    hvcommon::SetHelpOpener([&](const std::string& url) {
        offered.push_back(url);
        return false; // as a desktop without a browser answers
    });
    const std::int16_t b = d.Place(Tool("Play"), 200, 200);
    designer::ModuleDialog* dialog = d.DialogOf(b);
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->txtModTitle, Qt::Key_F1);
    hvcommon::SetHelpOpener(nullptr);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(offered[0])).fragment().toStdString(), "help-2010");

    hvcommon::HelpWindow* help = hvcommon::HelpWindow::Existing();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(S(help->Browser()->source().toString()), offered[0]);
    EXPECT_EQ(S(help->windowTitle()), "HvGsd: the script designer");
    // The section's heading stands at the top of what the window shows.
    const QTextCursor top = help->Browser()->cursorForPosition(QPoint(8, 8));
    EXPECT_EQ(S(top.block().text()), "Play") << S(top.block().text());
    help->close();
    dialog->close();
}

} // namespace
} // namespace newuser
