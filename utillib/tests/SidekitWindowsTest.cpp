// The utility class's own windows on a real X display (run under xvfb-run):
// the message dialog of BoxMsg and the Open dialog of ShowOpenFileDialog,
// each driven by pressing its buttons from the test while the script waits;
// the screen's size and capture, the pointer, the close request to a window
// and the host's events while a program runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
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

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <hvtesting/ScreenGrab.h>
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

    void Check(const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [expression, expected] : cases) EXPECT_EQ(Eval(expression), expected) << expression;
    }

    void Run(const std::string& code) {
        ASSERT_TRUE(sc_.ExecuteStatement(code)) << code << "\n" << sc_.Error().Description;
    }

    std::string Eval(const std::string& expression) {
        vbscript::Variant v = sc_.Eval(expression);
        EXPECT_EQ(sc_.Error().Number, 0) << expression << ": " << sc_.Error().Description;
        return vbscript::DisplayString(v);
    }

public:
    void RunCode(const std::string& code) { Run(code); }
    std::string EvalText(const std::string& expression) { return Eval(expression); }

protected:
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

// ---- the screen, the pointer, the close request and the host's events

// A window of one colour at a place on the screen (no window manager moves
// it), shown until the end of the scope.
class Patch : public QWidget {
public:
    explicit Patch(QColor colour, QRect where = QRect(100, 100, 200, 100)) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setGeometry(where);
        show();
        EXPECT_TRUE(hvtesting::WaitUntilExposed(*this));
        repaint();
    }
};

// The screen captured to a file by CaptureScreen2File: the path the
// caller's variable then holds and the picture read back.
std::pair<std::string, QImage> CaptureToFile(SidekitWindows& t, const std::string& path) {
    t.RunCode("p = \"" + path + "\": r = o.CaptureScreen2File(p)");
    EXPECT_EQ(t.EvalText("r"), "True");
    const std::string saved = t.EvalText("p");
    std::ifstream f(saved, std::ios::binary);
    char magic[2] = {};
    f.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM") << saved;
    return {saved, QImage(QString::fromStdString(saved), "BMP")};
}

TEST_F(SidekitWindows, TheScreenIsMeasuredAt15TwipsAPixelAndCapturedWhole) {
    Check({{"o.CheckRez(1024, 768)", "True"}, {"o.CheckRez(1024, 600)", "False"}, {"o.CheckRez(800, 768)", "False"}});

    // The capture is the screen as shown: the patch is in it where it is.
    const QColor colour(0x20, 0x80, 0xC0);
    Patch patch(colour);
    const auto [saved, shot] = CaptureToFile(*this, folder_.Root() + "/shot");
    EXPECT_EQ(saved, folder_.Root() + "/shot.bmp");
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_EQ(QColor(shot.pixel(150, 150)), colour);
    EXPECT_EQ(QColor(shot.pixel(99, 150)), QColor(shot.pixel(99, 300))) << "only the patch has its colour";
    EXPECT_NE(QColor(shot.pixel(99, 150)), colour);
    // A name ending in ".BMP" in any case is kept; an unwritable path gives
    // false, and the caller's variable has gained ".bmp" all the same.
    EXPECT_EQ(CaptureToFile(*this, folder_.Root() + "/Upper.Bmp").first, folder_.Root() + "/Upper.Bmp");
    Run("p = \"" + folder_.Root() + "/no/such/folder/shot\"");
    Check({{"o.CaptureScreen2File(p) & \"|\" & p", "False|" + folder_.Root() + "/no/such/folder/shot.bmp"}});

    // The picture: a bitmap of the screen's size in hundredths of a
    // millimetre.
    Run("Set pic = o.CaptureScreen()");
    Check({{"TypeName(pic) & \"|\" & pic.Type & \"|\" & pic.Width & \"|\" & pic.Height & \"|\" & (pic.Handle <> 0)",
            "Picture|1|27093|20320|True"}});
}

TEST_F(SidekitWindows, TheScreenMethodsFollowTheScreenOn800x600) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(800, 600)) << "run with -screen 0 800x600x24";
    Check({{"o.CheckRez(1024, 768)", "False"}, {"o.CheckRez(800, 600)", "True"}, {"o.CheckRez(800, 768)", "False"}});
    EXPECT_EQ(CaptureToFile(*this, folder_.Root() + "/small").second.size(), QSize(800, 600));
}

TEST_F(SidekitWindows, CheckRezCountsTheScreensOwnTwipsAPixelAt120Dpi) {
    ASSERT_EQ(qgetenv("QT_FONT_DPI"), "120");
    Check({{"o.CheckRez(1024, 768)", "False"}});
    EXPECT_EQ(CaptureToFile(*this, folder_.Root() + "/dense").second.size(), QSize(1024, 768));
}

TEST_F(SidekitWindows, ThePointerIsHiddenWhileItsDisplayCountIsBelowZero) {
    auto hidden = [] {
        return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
    };
    EXPECT_FALSE(hidden());
    // Each call moves the count by one; the pointer shows from 0 up.
    const std::vector<std::pair<const char*, bool>> steps = {
        {"Hide", true},  {"Hide", true},  {"Show", true}, {"Show", false},
        {"Show", false}, {"Hide", false}, {"Hide", true}, {"Show", false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(Eval(std::string("IsEmpty(o.") + steps[i].first + "MousePointer())"), "True");
        EXPECT_EQ(hidden(), steps[i].second) << "after step " << i + 1;
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SidekitWindows, DitherFormBackgroundDrawsItsBandWithTheFormsLine) {
    Run(R"(
Class Form
    Public DrawStyle, DrawMode, ScaleMode, DrawWidth, ScaleHeight, Drawn, Count
    Public Sub Line(x1, y1, x2, y2, colour, kind)
        Count = Count + 1
        If Count = 1 Or Count = 256 Then Drawn = Drawn & x1 & "," & y1 & "," & x2 & "," & y2 & "," & colour & "," & kind & ";"
    End Sub
End Class
Class Bare
End Class
Set blue = New Form: Set red = New Form)");
    // 256 one-pixel boxes as wide as the screen in twips, from full blue (or
    // red) down to black; the form keeps the drawing settings.
    Run("o.DitherFormBackground blue: o.DitherFormBackground red, True");
    Check({
        {"blue.DrawStyle & \",\" & blue.DrawMode & \",\" & blue.ScaleMode & \",\" & blue.DrawWidth & \",\" & "
         "blue.ScaleHeight",
         "6,13,3,2,256"},
        {"blue.Count & \"|\" & blue.Drawn", "256|0,0,15360,-1,16711680,B;0,255,15360,254,0,B;"},
        {"red.Count & \"|\" & red.Drawn", "256|0,0,15360,-1,255,B;0,255,15360,254,0,B;"},
    });
    // A form without the drawing properties raises the form's error.
    sc_.Eval("o.DitherFormBackground(New Bare)");
    EXPECT_EQ(sc_.Error().Number, 438);
    sc_.Error().Clear();
}

// A window that asks before it closes and then stays.
class Refuses : public QWidget {
public:
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++asked;
        e->ignore();
    }
};

TEST_F(SidekitWindows, CloseAppAsksTheWindowOfTheTitleToCloseAndTellsWhetherItIsGone) {
    QWidget closes;
    closes.setWindowTitle(QString::fromUtf8("Ledger \u00e9t\u00e9"));
    closes.setGeometry(50, 50, 200, 100);
    closes.show();
    ASSERT_TRUE(hvtesting::WaitUntilExposed(closes));
    Refuses stays;
    stays.setWindowTitle("Stays Open");
    stays.setGeometry(300, 50, 200, 100);
    stays.show();
    ASSERT_TRUE(hvtesting::WaitUntilExposed(stays));

    EXPECT_EQ(Eval("o.CloseApp(\"Ledger \u00e9t\u00e9\")"), "True");
    EXPECT_FALSE(closes.isVisible());
    // Asked, it refuses: still there.
    EXPECT_EQ(Eval("o.CloseApp(\"Stays Open\")"), "False");
    EXPECT_EQ(stays.asked, 1);
    EXPECT_TRUE(stays.isVisible());
    // A title no window has (a closed window's among them), and one that is
    // only part of a title: nothing is left to close.
    Check({{"o.CloseApp(\"Ledger \u00e9t\u00e9\")", "True"}, {"o.CloseApp(\"Stays\")", "True"}});
    EXPECT_EQ(stays.asked, 1);
}

// A window manager's stand-in on a connection of its own to the display: it
// says that it takes _NET_CLOSE_WINDOW, lists the windows given as its
// clients and keeps the close requests sent to it, until it goes.
class FakeWindowManager {
public:
    explicit FakeWindowManager(const std::vector<xcb_window_t>& clients) : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        check_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, check_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        close_ = Atom("_NET_CLOSE_WINDOW");
        Set("_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check_});
        Set("_NET_SUPPORTED", XCB_ATOM_ATOM, {close_});
        Set("_NET_CLIENT_LIST", XCB_ATOM_WINDOW, clients);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); // all of it done
    }
    ~FakeWindowManager() {
        for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_CLIENT_LIST"})
            xcb_delete_property(c_, root_, Atom(name));
        xcb_destroy_window(c_, check_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        xcb_disconnect(c_);
    }

    // The windows named by the close requests that came since the last call.
    std::vector<xcb_window_t> NewRequests() {
        std::vector<xcb_window_t> asked;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == close_) asked.push_back(m->window);
            }
            std::free(e);
        }
        return asked;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : 0;
        std::free(r);
        return atom;
    }
    void Set(const char* name, xcb_atom_t type, const std::vector<xcb_window_t>& values) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, Atom(name), type, 32,
                            static_cast<uint32_t>(values.size()), values.data());
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_window_t check_ = 0;
    xcb_atom_t close_ = 0;
};

TEST_F(SidekitWindows, UnderAWindowManagerCloseAppAsksTheManager) {
    QWidget closes;
    closes.setWindowTitle("Managed Ledger");
    closes.setGeometry(50, 50, 200, 100);
    closes.show();
    ASSERT_TRUE(hvtesting::WaitUntilExposed(closes));
    Refuses stays;
    stays.setWindowTitle("Managed Stays");
    stays.setGeometry(300, 50, 200, 100);
    stays.show();
    ASSERT_TRUE(hvtesting::WaitUntilExposed(stays));
    FakeWindowManager manager({static_cast<xcb_window_t>(stays.winId()), static_cast<xcb_window_t>(closes.winId())});
    // The manager closes the first window when asked to, while the call
    // waits; the second it leaves alone.
    std::vector<xcb_window_t> asked;
    QTimer serve;
    QObject::connect(&serve, &QTimer::timeout, [&] {
        for (xcb_window_t w : manager.NewRequests()) {
            asked.push_back(w);
            if (w == closes.winId()) closes.hide();
        }
    });
    serve.start(10);

    EXPECT_EQ(Eval("o.CloseApp(\"Managed Ledger\")"), "True");
    EXPECT_EQ(Eval("o.CloseApp(\"Managed Stays\")"), "False");
    EXPECT_EQ(asked,
              (std::vector<xcb_window_t>{static_cast<xcb_window_t>(closes.winId()),
                                         static_cast<xcb_window_t>(stays.winId())}));
    // The window itself was not asked: the manager was.
    EXPECT_EQ(stays.asked, 0);
    EXPECT_TRUE(stays.isVisible());
}

TEST_F(SidekitWindows, ShellWaitLetsTheHostsEventsRunUntilTheProgramEnds) {
    // The program waits for a file that only a timer of this host makes.
    const std::string flag = folder_.Root() + "/flag";
    const std::string seen = folder_.Root() + "/seen";
    QTimer::singleShot(0, [&] { std::ofstream(flag) << "x"; });
    const std::string wait = "i=0; while [ ! -e '" + flag + "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; " +
        "[ -e '" + flag + "' ] && echo seen > '" + seen + "'";
    EXPECT_EQ(Eval("IsEmpty(o.ShellWait(\"/bin/sh -c \"\"" + wait + "\"\"\"))"), "True");
    EXPECT_TRUE(fs::exists(seen));
}

} // namespace
