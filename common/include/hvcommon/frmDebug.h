#pragma once
// The trace window of the shared trace log: the trace lines in a text box,
// a level list that sets the logger's level, and an Exit button. A
// TraceWindow (<hvcommon/TraceWindow.h>) listening to the log makes the
// window (hidden) at the log's first line and puts lines into it only while
// it is shown; the number loader shows it.
// Positions and sizes are kept in twips (the form's scale units) and put on
// the widgets in pixels.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <hvcommon/Twips.h>

#include <cstdint>
#include <functional>
#include <string>

class QCloseEvent;
class QResizeEvent;

namespace hvcommon {

class Logger;
class modSettings;

// One control's place in twips.
struct TwipsRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

class frmDebug : public QWidget {
public:
    // The window text is cut back to its last kTrimTo characters once it
    // holds more than kTrimAbove; lines of kLongLine characters or more are
    // never put into it.
    static constexpr int kTrimAbove = 30000;
    static constexpr int kTrimTo = 20000;
    static constexpr int kLongLine = 10000;

    explicit frmDebug(Logger& log);

    // The number loader's copy: a level chosen in the list is also written to
    // the [Log] level keys of the settings file, and onLevel (when set) gets
    // it for the program's own level variables. A null settings turns this off.
    void SetLevelWriter(modSettings* settings, std::function<void(std::int16_t)> onLevel);

    void Form_Load();
    void Form_Resize();
    void cmbLogLevel_Click();
    void cmdDebug_Click();
    // Hides the window and lets it go; its TraceWindow makes a fresh one at the next line.
    void Unload();
    bool IsUnloaded() const { return unloaded_; }

    // Appends one trace line (with CR LF) at the end of the text box, cut
    // back first when the text has grown too long.
    void AppendLine(const std::string& line);
    // The text box's text, each line followed by CR LF.
    std::string txtDebug_Text() const;
    void txtDebug_SetText(const std::string& text);

    // The inner size in twips.
    int ScaleWidth() const { return width() * kTwipsPerPixel; }
    int ScaleHeight() const { return height() * kTwipsPerPixel; }

    QPlainTextEdit txtDebug{this};
    QComboBox cmbLogLevel{this};
    QLabel Label1{this};
    QPushButton cmdDebug{this};

    // The places at design time, for an inner size of 9600 x 5760 twips.
    TwipsRect txtDebugPos{0, 0, 9580, 5325};
    TwipsRect cmbLogLevelPos{1200, 5375, 900, 315};
    TwipsRect Label1Pos{120, 5415, 1000, 255};
    TwipsRect cmdDebugPos{8365, 5375, 1215, 375};

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Place(QWidget& w, const TwipsRect& r);
    void SetShownText(const QString& text);

    Logger& log_;
    modSettings* levelSettings_ = nullptr;
    std::function<void(std::int16_t)> onLevel_;
    // The text as the box holds it, line breaks as CR LF; rebuilt from the box
    // after the user has typed into it.
    QString text_;
    bool updating_ = false;
    bool edited_ = false;
    bool unloaded_ = false;
};

} // namespace hvcommon
