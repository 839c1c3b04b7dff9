// The utility class's own windows on a real X display (run under xvfb-run):
// the message dialog of BoxMsg and the Open dialog of ShowOpenFileDialog,
// each driven by pressing its buttons from the test while the script waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <hvtesting/TempProgramFolder.h>
#include <vbscript/RegisteredClasses.h>
#include <vbscript/ScriptControl.h>

namespace fs = std::filesystem;

namespace {

// Runs `act` on the modal window once it is shown, on the event loop that
// the waiting call runs, again on each poll until it answers true (a window
// that is not ready yet). A window not answered, or still open, ten seconds
// on fails the test and is closed, so that the call returns.
void WhenShownUntil(std::function<bool(QWidget*)> act) {
    auto* poll = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    auto acted = std::make_shared<QPointer<QWidget>>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, act, started, acted] {
        QWidget* w = QApplication::activeModalWidget();
        const bool shown = w && w->isVisible();
        if (!*acted && shown && act(w)) *acted = w;
        if (*acted && !(*acted)->isVisible()) {
            poll->stop();
            poll->deleteLater();
        } else if (started->elapsed() > 10000) {
            ADD_FAILURE() << "the window was not shown, not answered or not closed in time";
            poll->stop();
            poll->deleteLater();
            if (shown) w->close();
        }
    });
    poll->start(20);
}

void WhenShown(std::function<void(QWidget*)> act) {
    WhenShownUntil([act](QWidget* w) {
        act(w);
        return true;
    });
}

void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class SidekitWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
            << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
        library_ = folder_.Root() + "/libSidekit.so";
        fs::copy_file(SIDEKIT_PATH, library_);
        fs::copy_file(SIDEKIT_DIALOGS_PATH, folder_.Root() + "/libSidekit_dialogs.so");
        std::string error;
        ASSERT_TRUE(vbscript::RunLibraryRegistration(library_, false, &error)) << error;
        ASSERT_TRUE(sc_.AddCode("Set o = CreateObject(\"Sidekit_Library.Sidekit\")")) << sc_.Error().Description;
    }

    std::string Eval(const std::string& expression) {
        vbscript::Variant v = sc_.Eval(expression);
        EXPECT_EQ(sc_.Error().Number, 0) << expression << ": " << sc_.Error().Description;
        return vbscript::DisplayString(v);
    }

    hvtesting::TempProgramFolder folder_;
    std::string library_;
    vbscript::ScriptControl sc_;
};

struct Box {
    QWidget* form = nullptr;
    QLabel* message = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QLineEdit* text = nullptr;
};

Box Parts(QWidget* w) {
    Box b;
    b.form = w;
    b.message = w->findChild<QLabel*>("MessageLbl");
    b.yes = w->findChild<QPushButton*>("cmdYes");
    b.no = w->findChild<QPushButton*>("cmdNo");
    b.text = w->findChild<QLineEdit*>("txtInputText");
    return b;
}

TEST_F(SidekitWindows, BoxMsgShowsItsTextsColourAndFontAndAnswersTheButtonPressed) {
    // One button, at the design's values: white, 12 pt, "OK" centred.
    Box seen;
    WhenShown([&](QWidget* w) {
        seen = Parts(w);
        ASSERT_TRUE(seen.message && seen.yes && seen.no && seen.text) << w->objectName().toStdString();
        EXPECT_EQ(w->objectName().toStdString(), "frmBoxMsg");
        EXPECT_EQ(seen.message->text().toStdString(), "Proceed?");
        EXPECT_EQ(seen.message->font().pointSize(), 12);
        EXPECT_TRUE(seen.message->font().bold());
        EXPECT_EQ(seen.yes->text().toStdString(), "OK");
        EXPECT_EQ(seen.yes->x(), 2880 / 15);
        EXPECT_FALSE(seen.no->isVisible());
        EXPECT_FALSE(seen.text->isVisible());
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 255, 255));
        seen.yes->click();
    });
    EXPECT_EQ(Eval("o.BoxMsg(\"Proceed?\")"), "1");
    EXPECT_NE(seen.form, nullptr);

    // Two buttons of the caller's texts, its colour (&HBBGGRR) and size; the
    // second button answers "0".
    WhenShown([&](QWidget* w) {
        Box b = Parts(w);
        EXPECT_EQ(b.yes->text().toStdString(), "Yes");
        EXPECT_EQ(b.no->text().toStdString(), "No way");
        EXPECT_TRUE(b.no->isVisible());
        EXPECT_EQ(b.yes->x(), 2040 / 15);
        EXPECT_EQ(b.message->font().pointSize(), 20);
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
        b.no->click();
    });
    EXPECT_EQ(Eval("o.BoxMsg(\"Sure?\", \"Yes\", \"No way\", False, &H563412, 20)"), "0");

    // The input box: the typed text, given by Enter; with a second button,
    // that button still answers "0".
    WhenShown([&](QWidget* w) {
        Box b = Parts(w);
        EXPECT_TRUE(b.text->isVisible());
        EXPECT_EQ(w->height(), 2400 / 15);
        EXPECT_EQ(b.yes->y(), 1800 / 15);
        b.text->setText("Ann Lee");
        Key(b.text, Qt::Key_Return);
    });
    EXPECT_EQ(Eval("o.BoxMsg(\"Name?\", \"Go\", , True)"), "Ann Lee");
    WhenShown([&](QWidget* w) {
        Box b = Parts(w);
        b.text->setText("typed");
        b.no->click();
    });
    EXPECT_EQ(Eval("o.BoxMsg(\"Name?\", \"Go\", \"Skip\", True)"), "0");

    // Closed without its buttons: "False", not an earlier answer.
    WhenShown([&](QWidget* w) { Key(w, Qt::Key_Escape); });
    EXPECT_EQ(Eval("o.BoxMsg(\"Leave?\", \"Yes\", \"No\")"), "False");
}

TEST_F(SidekitWindows, ShowOpenFileDialogOpensInItsFolderAndGivesTheChosenPath) {
    const std::string folder = folder_.Root() + "/pick";
    fs::create_directories(folder);
    std::ofstream(folder + "/a.txt") << "a";
    bool checked = false;
    WhenShownUntil([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!buttons || !name) return false;
        if (!checked) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Pick one");
            EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), fs::path(folder));
            checked = true;
        }
        // The name typed, until the dialog has read the folder and takes it
        // (reading the folder clears the field).
        if (name->text() != "a.txt") name->setText("a.txt");
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        if (!open || !open->isEnabled()) return false;
        open->click();
        return true;
    });
    EXPECT_EQ(Eval("o.ShowOpenFileDialog(\"" + folder + "\", \"Pick one\")"), folder + "/a.txt");

    // Cancelled: the empty text. The default folder "C:\" is the root.
    WhenShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), "/");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(Eval("o.ShowOpenFileDialog()"), "");
}

} // namespace
